#pragma once

// Conversions between the texts of controls and numbers, and the arithmetic that must never
// put an infinity or a NaN into a control. Numbers may be typed with ASCII, Arabic-Indic or
// extended Arabic-Indic digits and with "." or "٫"; what is written uses ASCII digits and ".".

#include "runtime/failure.h"

#include <QString>
#include <QtGlobal>

namespace runtime {

// The same characters in the same order: nothing is trimmed or normalised.
bool TextEquals(const QString& a, const QString& b);

// The number at the start of the text, after leading spaces and tabs; 0 when there is none.
double LeadingNumber(const QString& text);

// LeadingNumber of a number the user typed: one beyond the range of a double is the input's
// fault (OutOfRange), not a result too large.
double LeadingInput(const QString& text);

// The whole text, spaces around it aside, must be one number.
double TextToDouble(const QString& text);

// Like C's "%.15G", never "-0".
QString DoubleToText(double value);

// The nearest integer, a tie to the even one, within the signed 32-bit range.
qint32 TextToLong(const QString& text);

// Patterns of the form "0", "0.##", "0.00##": rounds the text's decimal digits half away from zero.
QString FormatWithPattern(const QString& text, const QString& pattern);

QString IntegerToText(qint64 value);

double Power(double base, double exponent);

// Checked arithmetic: a result beyond the range of a double fails, and so does division by zero.
double Add(double a, double b);
double Subtract(double a, double b);
double Multiply(double a, double b);
double Divide(double dividend, double divisor);

}  // namespace runtime
