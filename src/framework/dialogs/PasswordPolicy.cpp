/*
 * Decides whether a new password may be stored and words the refusal when it may not.
 * CheckNewPassword is the entry point: it compares the two entries first, then, for levels 1 and
 * 2, tests the length and looks the password up among well-known simple ones. That lookup is a
 * plain text search in one long string, which works only because each entry of the table ends in
 * CR LF. The result is a message for the user, and an empty string means accepted.
 */
#include "framework/dialogs/PasswordPolicy.h"

namespace {

// Runs of one digit, ascending and descending digit sequences, repeated
// pairs and triples, keypad lines and a few letter runs of the keyboard.
// Sorted, each entry ending in CR LF, so that a search for "text\r\n" finds
// whole entries and their trailing parts.
const char kSimplePasswords[] =
    "0000\r\n00000\r\n000000\r\n0000000\r\n00000000\r\n000000000\r\n0000000000\r\n00000000000\r\n"
    "000000000000\r\n0000000000000\r\n00000000000000\r\n000000000000000\r\n0000000000000000\r\n000111\r\n"
    "001122\r\n00112233\r\n0101\r\n010101\r\n01010101\r\n012012\r\n012012012\r\n012210\r\n0123\r\n01233210\r\n"
    "01234\r\n012345\r\n0123456\r\n01234567\r\n012345678\r\n0123456789\r\n0987654321\r\n1010\r\n101010\r\n"
    "10101010\r\n110110\r\n1111\r\n11111\r\n111111\r\n1111111\r\n11111111\r\n111111111\r\n1111111111\r\n"
    "11111111111\r\n111111111111\r\n1111111111111\r\n11111111111111\r\n111111111111111\r\n1111111111111111\r\n"
    "111222\r\n112233\r\n11223344\r\n119119\r\n120120\r\n1212\r\n121212\r\n12121212\r\n123123\r\n123123123\r\n"
    "123321\r\n1234\r\n12344321\r\n12345\r\n123456\r\n1234567\r\n12345678\r\n123456789\r\n1234567890\r\n"
    "1314520\r\n1314521\r\n147258\r\n147258369\r\n147369\r\n159357\r\n159753\r\n210210\r\n2121\r\n212121\r\n"
    "21212121\r\n221100\r\n2222\r\n22222\r\n222222\r\n2222222\r\n22222222\r\n222222222\r\n2222222222\r\n"
    "22222222222\r\n222222222222\r\n2222222222222\r\n22222222222222\r\n222222222222222\r\n2222222222222222\r\n"
    "222333\r\n223344\r\n22334455\r\n2323\r\n232323\r\n23232323\r\n234234\r\n234234234\r\n234432\r\n2345\r\n"
    "23455432\r\n23456\r\n234567\r\n2345678\r\n23456789\r\n258369\r\n3210\r\n321321\r\n321654987\r\n3232\r\n"
    "323232\r\n32323232\r\n332211\r\n3333\r\n33333\r\n333333\r\n3333333\r\n33333333\r\n333333333\r\n"
    "3333333333\r\n33333333333\r\n333333333333\r\n3333333333333\r\n33333333333333\r\n333333333333333\r\n"
    "3333333333333333\r\n333444\r\n334455\r\n33445566\r\n3434\r\n343434\r\n34343434\r\n345345\r\n345345345\r\n"
    "345543\r\n3456\r\n34566543\r\n34567\r\n345678\r\n3456789\r\n357159\r\n369258147\r\n4321\r\n43210\r\n"
    "432432\r\n4343\r\n434343\r\n43434343\r\n443322\r\n4444\r\n44444\r\n444444\r\n4444444\r\n44444444\r\n"
    "444444444\r\n4444444444\r\n44444444444\r\n444444444444\r\n4444444444444\r\n44444444444444\r\n"
    "444444444444444\r\n4444444444444444\r\n444555\r\n445566\r\n44556677\r\n4545\r\n454545\r\n45454545\r\n"
    "456456\r\n456456456\r\n456654\r\n4567\r\n45677654\r\n45678\r\n456789\r\n5201314\r\n520520\r\n5432\r\n"
    "54321\r\n543210\r\n543543\r\n5454\r\n545454\r\n54545454\r\n554433\r\n5555\r\n55555\r\n555555\r\n5555555\r\n"
    "55555555\r\n555555555\r\n5555555555\r\n55555555555\r\n555555555555\r\n5555555555555\r\n55555555555555\r\n"
    "555555555555555\r\n5555555555555555\r\n555666\r\n556677\r\n55667788\r\n5656\r\n565656\r\n56565656\r\n"
    "567567\r\n567567567\r\n567765\r\n5678\r\n56788765\r\n56789\r\n6543\r\n65432\r\n654321\r\n6543210\r\n"
    "654654\r\n6565\r\n656565\r\n65656565\r\n665544\r\n6666\r\n66666\r\n666666\r\n6666666\r\n66666666\r\n"
    "666666666\r\n6666666666\r\n66666666666\r\n666666666666\r\n6666666666666\r\n66666666666666\r\n"
    "666666666666666\r\n6666666666666666\r\n666777\r\n667788\r\n66778899\r\n6767\r\n676767\r\n67676767\r\n"
    "678678\r\n678678678\r\n678876\r\n6789\r\n67899876\r\n741852963\r\n753951\r\n7654\r\n76543\r\n765432\r\n"
    "7654321\r\n76543210\r\n765765\r\n7676\r\n767676\r\n76767676\r\n776655\r\n7777\r\n77777\r\n777777\r\n"
    "7777777\r\n77777777\r\n777777777\r\n7777777777\r\n77777777777\r\n777777777777\r\n7777777777777\r\n"
    "77777777777777\r\n777777777777777\r\n7777777777777777\r\n777888\r\n778899\r\n7878\r\n787878\r\n78787878\r\n"
    "789456123\r\n789789\r\n789789789\r\n789987\r\n8765\r\n87654\r\n876543\r\n8765432\r\n87654321\r\n"
    "876543210\r\n876876\r\n8787\r\n878787\r\n87878787\r\n887766\r\n8888\r\n88888\r\n888888\r\n8888888\r\n"
    "88888888\r\n888888888\r\n8888888888\r\n88888888888\r\n888888888888\r\n8888888888888\r\n88888888888888\r\n"
    "888888888888888\r\n8888888888888888\r\n888999\r\n8989\r\n898989\r\n89898989\r\n911911\r\n951753\r\n"
    "963852741\r\n9876\r\n98765\r\n987654\r\n9876543\r\n98765432\r\n987654321\r\n9876543210\r\n987987\r\n"
    "9898\r\n989898\r\n98989898\r\n998877\r\n9999\r\n99999\r\n999999\r\n9999999\r\n99999999\r\n999999999\r\n"
    "9999999999\r\n99999999999\r\n999999999999\r\n9999999999999\r\n99999999999999\r\n999999999999999\r\n"
    "9999999999999999\r\naaaa\r\naaaaaa\r\naaaaaaaa\r\nabcd\r\nabcde\r\nabcdef\r\nabcdefg\r\nabcdefgh\r\n"
    "asdf\r\nasdfg\r\nasdfgh\r\nasdfghjkl\r\nqazwsx\r\nqwer\r\nqwert\r\nqwerty\r\nqwertyuiop\r\nxxxx\r\n"
    "xxxxxx\r\nzxcv\r\nzxcvb\r\nzxcvbn\r\nzzzzzz\r\n";

}  // namespace

// The table as a QString, converted on the first call and kept until the program ends, so the
// returned reference stays valid and later checks don't convert it again.
const QString& SimplePasswordList()
{
    // A local static is initialised once even when several threads call at the same time. Latin-1
    // is enough because the table holds only ASCII digits, letters and line ends.
    static const QString list = QString::fromLatin1(kSimplePasswords);
    return list;
}

// True when the password is an entry or the end of one. "58369" is found as the tail of "258369",
// while "25836" is not found, because no entry has a line end right after it. An empty password
// would match the first bare line end, but CheckNewPassword turns it away by length before asking.
bool IsSimplePassword(const QString& password)
{
    // The appended CR LF ties the match to the end of an entry; without it any fragment from the
    // middle would count as simple. Case matters and the letter runs are in lower case, so
    // "qwerty" is found and "Qwerty" is not.
    return SimplePasswordList().contains(password + QStringLiteral("\r\n"), Qt::CaseSensitive);
}

// Returns the first refusal that applies, so the order of the tests decides which message the user
// sees. With level 2, "1234" is refused as too short although it is in the table too, and "123456"
// as too simple; with level 1, "1234" is long enough and is refused as too simple.
QString CheckNewPassword(const QString& password, const QString& repeated, int policyLevel)
{
    // Exact comparison: a repetition that differs in letter case would store
    // a password the user did not type twice.
    if (password != repeated) return QStringLiteral("密码不一致,请重新输入");
    const QString tooSimple = QStringLiteral("密码过于简单如1111，2222,请重新输入");
    switch (policyLevel) {
    case 1:
        // Length is tested before the table, so short tails of entries, such as "123", get the
        // message about length.
        if (password.length() < 4) return QStringLiteral("密码长度过短,至少四位,请重新输入");
        if (IsSimplePassword(password)) return tooSimple;
        break;
    case 2:
        if (password.length() < 6) return QStringLiteral("密码长度过短,至少六位,请重新输入");
        if (IsSimplePassword(password)) return tooSimple;
        break;
    // Any other level, 0 included, asks only for a matching repetition; the reset dialog passes 0
    // for this.
    default:
        break;
    }
    // A null QString is also empty, which the dialog's OK step takes as consent to close.
    return QString();
}
