/*
 * Constructing a Window builds and shows a fresh form and records whether it became active, so a
 * test checks Opened() before using the accessors.
 */
#pragma once

// Opens Varnok's window as the program does and reaches its controls by name.

#include "converter/form1.h"

#include "runtime/controls.h"
#include "runtime/program.h"
#include "support/uitest.h"

#include <QTest>
#include <memory>

namespace varnoktest {

class Window {
public:
    Window()
    {
        // This state lives outside the form, so it is reset before each new one is built.
        runtime::ResetProgramEndedForTesting();
        form_ = std::make_unique<converter::Form1>();
        form_->Show();
        // A failed activation does not stop construction; it is only kept for Opened().
        opened_ = uitest::ShowAndActivate(form_.get());
    }

    bool Opened() const { return opened_; }
    // The reference is mutable despite the const method, and dies with this Window.
    converter::Form1& Form() const { return *form_; }

    runtime::TextBox& Text(const char* name) const { return form_->Get<runtime::TextBox>(name); }
    runtime::ListBox& List(const char* name) const { return form_->Get<runtime::ListBox>(name); }
    runtime::OptionButton& Option(const char* name) const { return form_->Get<runtime::OptionButton>(name); }
    runtime::CommandButton& Button(const char* name) const { return form_->Get<runtime::CommandButton>(name); }
    runtime::Label& Label(const char* name) const { return form_->Get<runtime::Label>(name); }

private:
    std::unique_ptr<converter::Form1> form_;
    bool opened_ = false;
};

}  // namespace varnoktest
