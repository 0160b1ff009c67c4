#pragma once

// A program's window opened as the program opens it, shown and active so that keys reach its
// focus, with its controls reached by name.

#include "support/uitest.h"

#include "runtime/controls.h"
#include "runtime/program.h"

#include <memory>

namespace uitest {

template <class Window>
class OpenWindow {
public:
    OpenWindow()
    {
        runtime::ResetProgramEndedForTesting();
        window_ = std::make_unique<Window>();
        window_->Show();
        opened_ = ShowAndActivate(window_.get());
    }

    bool Opened() const { return opened_; }
    Window& Form() const { return *window_; }

    template <class T = QWidget>
    T& Get(const char* name) const
    {
        return window_->template Get<T>(name);
    }
    runtime::TextBox& Text(const char* name) const { return Get<runtime::TextBox>(name); }
    runtime::Label& Label(const char* name) const { return Get<runtime::Label>(name); }
    runtime::ListBox& List(const char* name) const { return Get<runtime::ListBox>(name); }
    runtime::OptionButton& Option(const char* name) const { return Get<runtime::OptionButton>(name); }
    runtime::CheckBox& Check(const char* name) const { return Get<runtime::CheckBox>(name); }
    runtime::CommandButton& Button(const char* name) const { return Get<runtime::CommandButton>(name); }

private:
    std::unique_ptr<Window> window_;
    bool opened_ = false;
};

}  // namespace uitest
