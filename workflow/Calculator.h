#pragma once

#include <optional>
#include <string>

// The four-function calculator with percent behind TfmCalc: keys in,
// display text and current value out. Plain C++.
namespace paydesk {

class Calculator {
public:
    enum class Op { None, Plus, Minus, Times, Divide };

    Calculator() { clear(); }

    void digit(int d);
    void point();
    void op(Op o);
    void equals();
    void percent();
    void clear();
    // A typed character ("0".."9", ".", "+", "-", "*", "/", Enter '\r', Esc
    // '\x1b'); false when the key means nothing here.
    bool key(char c);

    const std::string& display() const { return display_; }
    // Handed to the caller on OK; 0 after an error.
    double value() const { return error_ ? 0.0 : static_cast<double>(value_); }
    bool error() const { return error_; }

    static constexpr std::size_t kMaxEntry = 7;

private:
    void show(long double v);
    void showEntry();
    long double apply(long double a, Op o, long double b);

    long double value_ = 0;
    std::optional<long double> first_;
    std::optional<long double> second_;
    Op pending_ = Op::None;
    bool newEntry_ = true;
    bool typed_ = false; // a number was typed since the last operator
    bool pointTyped_ = false;
    int decimals_ = 0;
    bool error_ = false;
    std::string entry_;
    std::string display_;
};

} // namespace paydesk
