#pragma once

// Drives the square window as a user does, from short step lists: "Check3" clicks that box or
// button, "Text3=10" clicks into that box and types 10 in place of what it holds.

#include "runtime/controls.h"
#include "square/window.h"
#include "support/uitest.h"

#include <QLineEdit>
#include <QStringList>
#include <QTest>

namespace squaretest {

inline const QString kMissingGivens = QStringLiteral("أدخل قيم المعطيات أولاً");
inline const QString kNegativeRoot = QStringLiteral("لا يمكن حساب الجذر التربيعي لعدد سالب");
inline const QString kOverflow = QStringLiteral("الناتج أكبر من أن يُحسب");
inline const QString kOutOfRange = QStringLiteral("العدد خارج المدى المسموح به");

inline const char* const kGivens[] = {"Check1", "Check3", "Check4"};
inline const char* const kRequired[] = {"Check5", "Check6", "Check7"};
inline const char* const kInputs[] = {"Text1", "Text3", "Text4"};  // the givens' boxes, in order
inline const char* const kFormulaLabels[] = {"Label3", "Label4", "Label5", "Label6", "Label7", "Label8"};

// Runs the steps; returns what went wrong, or an empty text.
inline QString Do(square::Form1& form, const QStringList& steps)
{
    for (const QString& step : steps) {
        const qsizetype equals = step.indexOf(u'=');
        if (equals > 0) {
            auto* box = form.findChild<QLineEdit*>(step.left(equals));
            if (!box) return QStringLiteral("no box for ") + step;
            if (!box->isVisible()) return QStringLiteral("typing into a hidden box: ") + step;
            QTest::mouseClick(box, Qt::LeftButton);
            uitest::Retype(box, step.mid(equals + 1));
        } else {
            auto* button = form.findChild<QAbstractButton*>(step);
            if (!button) return QStringLiteral("no button ") + step;
            uitest::Click(button);
        }
    }
    return QString();
}

// The names, among these, of the check boxes that are ticked.
template <class Names>
QStringList Ticked(const square::Form1& form, const Names& names)
{
    QStringList ticked;
    for (const char* name : names)
        if (form.Get<runtime::CheckBox>(name).Value() == 1) ticked << QString::fromLatin1(name);
    return ticked;
}

}  // namespace squaretest
