#include "Calculator.h"

#include <gtest/gtest.h>

using namespace paydesk;

TEST(Calculator, KeySequencesAndWhatTheyShow) {
    struct Case {
        const char* keys; // '\r' is Enter (=), 'p' is ％, 'c' is Ｃ
        const char* display;
        double value;
    };
    const Case cases[] = {
        {"", "0.", 0},
        {"1234567", "1234567.", 1234567},
        {"12345678", "1234567.", 1234567},       // an eighth digit is ignored
        {"1234567+7654321\r", "8888888.", 8888888}, // a new 7-digit number after an operator
        {"200+10p", "20.", 20},
        {"50p", "0.5", 0.5},
        {"2+3*4\r", "20.", 20},                  // left to right
        {"1/3\r", "0.3333333333", 1.0 / 3},
        {"5*\r", "25.", 25},                     // the first operand again
        {"1.50", "1.50", 1.5},                   // typed decimals show
        {"..5", "0.5", 0.5},
        {"9-12\r", "-3.", -3},
        {"7+2c", "0.", 0},
        {"5/0\r", "E", 0},                       // no result: OK hands over 0
        {"5/0\r3", "3.", 3},                     // a digit starts afresh
        {"p", "0.", 0},                          // nothing to take a percentage of
    };
    for (const Case& c : cases) {
        Calculator calc;
        for (const char* k = c.keys; *k; ++k) {
            if (*k == 'p')
                calc.percent();
            else if (*k == 'c')
                calc.clear();
            else
                EXPECT_TRUE(calc.key(*k)) << c.keys;
        }
        EXPECT_EQ(calc.display(), c.display) << c.keys;
        EXPECT_DOUBLE_EQ(calc.value(), c.value) << c.keys;
    }
    Calculator calc;
    EXPECT_FALSE(calc.key('a'));
}
