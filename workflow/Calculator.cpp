#include "Calculator.h"

#include <cstdio>
#include <cstdlib>

namespace paydesk {

void Calculator::clear() {
    value_ = 0;
    first_.reset();
    second_.reset();
    pending_ = Op::None;
    newEntry_ = true;
    typed_ = false;
    pointTyped_ = false;
    decimals_ = 0;
    error_ = false;
    entry_.clear();
    display_ = "0.";
}

void Calculator::show(long double v) {
    value_ = v;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10Lg", v);
    display_ = buf;
    if (display_.find('.') == std::string::npos && display_.find('e') == std::string::npos)
        display_ += '.';
}

void Calculator::showEntry() {
    value_ = std::strtold(entry_.c_str(), nullptr);
    show(value_);
    // Show as many decimals as were typed, zeros included.
    if (pointTyped_) {
        const std::size_t dot = display_.find('.');
        if (dot != std::string::npos) {
            const int shown = static_cast<int>(display_.size() - dot - 1);
            display_.append(static_cast<std::size_t>(std::max(0, decimals_ - shown)), '0');
        }
    }
}

void Calculator::digit(int d) {
    if (error_)
        clear();
    if (newEntry_) {
        entry_.clear();
        pointTyped_ = false;
        decimals_ = 0;
        newEntry_ = false;
    }
    if (entry_.size() >= kMaxEntry)
        return;
    entry_ += static_cast<char>('0' + d);
    if (pointTyped_)
        ++decimals_;
    typed_ = true;
    showEntry();
}

void Calculator::point() {
    if (error_)
        clear();
    if (newEntry_) {
        entry_ = "0";
        pointTyped_ = false;
        decimals_ = 0;
        newEntry_ = false;
    }
    if (pointTyped_ || entry_.size() >= kMaxEntry)
        return;
    entry_ += '.';
    pointTyped_ = true;
    typed_ = true;
    showEntry();
}

long double Calculator::apply(long double a, Op o, long double b) {
    switch (o) {
    case Op::Plus:
        return a + b;
    case Op::Minus:
        return a - b;
    case Op::Times:
        return a * b;
    case Op::Divide:
        if (b == 0) {
            error_ = true;
            return 0;
        }
        return a / b;
    case Op::None:
        break;
    }
    return b;
}

void Calculator::op(Op o) {
    if (error_)
        return;
    if (!first_) {
        first_ = value_;
    } else {
        second_ = value_;
        if (pending_ != Op::None && typed_) {
            const long double result = apply(*first_, pending_, value_);
            if (error_) {
                display_ = "E";
                return;
            }
            show(result);
            first_ = result;
        }
    }
    pending_ = o;
    newEntry_ = true;
    typed_ = false;
}

void Calculator::equals() {
    if (error_ || pending_ == Op::None || !first_)
        return;
    const long double second = typed_ ? value_ : *first_;
    const long double result = apply(*first_, pending_, second);
    if (error_) {
        display_ = "E";
        return;
    }
    show(result);
    first_ = result;
    second_ = second;
    newEntry_ = true;
    typed_ = false;
}

void Calculator::percent() {
    if (error_ || (!typed_ && !second_))
        return;
    long double result = value_ / 100;
    if ((pending_ == Op::Plus || pending_ == Op::Minus) && first_)
        result = *first_ * value_ / 100;
    show(result);
    second_ = result;
    // The percentage stands as the number typed for the pending operation.
    typed_ = true;
    newEntry_ = true;
}

bool Calculator::key(char c) {
    if (c >= '0' && c <= '9')
        digit(c - '0');
    else if (c == '.')
        point();
    else if (c == '+')
        op(Op::Plus);
    else if (c == '-')
        op(Op::Minus);
    else if (c == '*')
        op(Op::Times);
    else if (c == '/')
        op(Op::Divide);
    else if (c == '\r' || c == '\n' || c == '=')
        equals();
    else if (c == '\x1b')
        clear();
    else
        return false;
    return true;
}

} // namespace paydesk
