/*
 * Checks how the start-up password is kept in the settings' ListFile entry and asked for. Two
 * stored forms exist side by side: the old reversible encoding and a salted argon2id hash with a
 * "pwhash:" prefix. passwordMatches accepts either form. TfmInpPass checks an entry and replaces
 * an accepted old form with its hash, while TfmSetPass sets or clears the password after a
 * confirmation that ScriptedMessages answers. Each test works on settings in its own temporary
 * directory.
 */
#include "FileIo.h"
#include "Password.h"
#include "TfmInpPass.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace paydesk;
using namespace paydesk::test;

namespace {
class Password : public ::testing::Test {
protected:
    // Reads the raw settings file and gives "" when it does not exist, so a test can tell that
    // nothing has been written yet.
    std::string stored() const { return readWholeFile(settings.file()).value_or(""); }
    TempDir dir;
    SettingsStore settings{dir.path()};
    ScriptedMessages messages;
};
} // namespace

// 'A' becomes '1', sixteen lower, and decoding gives back any text unchanged, trailing blank
// included.
TEST_F(Password, TheOldFormWasEveryByteSixteenLower) {
    EXPECT_EQ(encodePassword("A"), "1");
    EXPECT_EQ(decodePassword("1"), "A");
    EXPECT_EQ(decodePassword(encodePassword("Pass word ")), "Pass word ");
}

TEST_F(Password, IsStoredAsASaltedHashThatGivesNothingAway) {
    const std::string a = hashPassword("Pass word ");
    const std::string b = hashPassword("Pass word ");
    EXPECT_TRUE(a.starts_with("pwhash:$argon2id$")) << a;
    EXPECT_NE(a, b) << "salted";
    EXPECT_EQ(a.find("Pass"), std::string::npos);
    EXPECT_EQ(a.find(encodePassword("Pass word ")), std::string::npos);
    EXPECT_TRUE(passwordMatches(a, "Pass word "));
    EXPECT_TRUE(passwordMatches(b, "Pass word "));
    for (const char* wrong : {"Pass word", "pass word ", ""})
        EXPECT_FALSE(passwordMatches(a, wrong)) << wrong;
    // An empty password hashes to an empty string, which stands for "no password set".
    EXPECT_EQ(hashPassword(""), "") << "no password";
    // The two forms cannot be taken for each other.
    EXPECT_TRUE(isHashedPassword(a));
    EXPECT_FALSE(isHashedPassword(encodePassword("A")));
    // passwordMatches still accepts the old form, and decoding a hash as if it were the old form
    // gives no matching password.
    EXPECT_TRUE(passwordMatches(encodePassword("A"), "A"));
    EXPECT_FALSE(passwordMatches(a, decodePassword(a)));
}

TEST_F(Password, AnOldStoredPasswordIsAcceptedAndReplacedByItsHash) {
    // The trailing blank is part of the password, so "ab" without it must be refused.
    settings.setListFile(encodePassword("ab "));
    {
        TfmInpPass entry(settings, messages);
        entry.show();
        entry.edPassword()->setText(QStringLiteral("ab"));
        entry.btOkClick();
        EXPECT_FALSE(entry.accepted());
        EXPECT_EQ(settings.listFile(), encodePassword("ab ")) << "a wrong entry changes nothing";
        entry.edPassword()->setText(QStringLiteral("ab "));
        entry.btOkClick();
        EXPECT_TRUE(entry.accepted());
    }
    // The entry dialog's scope has ended, so by now ListFile holds the hash that replaced the old
    // form.
    const std::string stored = settings.listFile();
    EXPECT_TRUE(isHashedPassword(stored)) << stored;
    EXPECT_EQ(stored.find(encodePassword("ab ")), std::string::npos);
    // The next start takes the same password against the hash.
    TfmInpPass next(settings, messages);
    // With a password stored, a new dialog is not accepted until an entry is checked; with an
    // empty ListFile it is accepted on construction.
    EXPECT_FALSE(next.accepted());
    next.show();
    next.edPassword()->setText(QStringLiteral("ab "));
    next.btOkClick();
    EXPECT_TRUE(next.accepted());
    EXPECT_EQ(settings.listFile(), stored) << "a hash is kept as it is";
}

TEST_F(Password, SettingItAsksConfirmsAndStoresItQuoted) {
    TfmSetPass form(settings, messages);
    form.show();
    form.edPass1()->setText(QStringLiteral("A"));
    form.edPass2()->setText(QStringLiteral("B"));
    form.btOkClick();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"パスワードの設定入力と確認入力が異なっています。"});
    EXPECT_EQ(stored(), "") << "nothing written";

    form.edPass2()->setText(QStringLiteral("A"));
    // Answering No to the confirmation leaves the form open and writes nothing; only Yes stores
    // the hash, quoted, with the confirmation text appended.
    messages.answer(MessageAnswer::No);
    form.btOkClick();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(stored(), "");
    messages.answer(MessageAnswer::Yes);
    form.btOkClick();
    EXPECT_NE(stored().find("ListFile=\"pwhash:$argon2id$"), std::string::npos);
    EXPECT_EQ(stored().find("ListFile=\"1\""), std::string::npos) << "not the readable old form";
    EXPECT_TRUE(passwordMatches(settings.listFile(), "A"));
    EXPECT_EQ(messages.texts().back(), "パスワードを設定しました。");
    EXPECT_EQ(form.result(), QDialog::Accepted);

    TfmInpPass entry(settings, messages);
    EXPECT_FALSE(entry.accepted());
}

TEST_F(Password, TwoEmptyEditsClearIt) {
    settings.setListFile(encodePassword("A"));
    TfmSetPass form(settings, messages);
    form.show();
    messages.answer(MessageAnswer::Yes);
    form.btOkClick();
    EXPECT_EQ(messages.texts().front(), "パスワード設定を解除しますか？");
    EXPECT_EQ(messages.texts().back(), "パスワード設定を解除しました。");
    // Clearing writes an empty quoted value followed by CRLF, which the next TfmInpPass takes as
    // having no password.
    EXPECT_NE(stored().find("ListFile=\"\"\r\n"), std::string::npos);
    // The next start asks for nothing.
    TfmInpPass entry(settings, messages);
    EXPECT_TRUE(entry.accepted());
}

TEST_F(Password, TheEntryNeedsTheExactTextAndAllowsAnyNumberOfTries) {
    settings.setListFile(encodePassword("ab "));
    TfmInpPass entry(settings, messages);
    entry.show();
    // The comparison is exact: a missing blank, upper case and full-width letters are each refused
    // with one message, and the dialog stays open for the next try.
    for (const char* wrong : {"ab", "AB ", "ａｂ "}) {
        entry.edPassword()->setText(QString::fromUtf8(wrong));
        entry.btOkClick();
        EXPECT_FALSE(entry.accepted()) << wrong;
        EXPECT_TRUE(entry.isVisible());
    }
    EXPECT_EQ(messages.texts(), std::vector<std::string>(3, "パスワードが違います"));
    entry.edPassword()->setText(QStringLiteral("ab "));
    entry.btOkClick();
    EXPECT_TRUE(entry.accepted());
    EXPECT_EQ(entry.result(), QDialog::Accepted);
}
