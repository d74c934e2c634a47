#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Search by pinyin initials: a user filters a column of Chinese names by
// typing the first letters of their pinyin ("bj" finds 北京).

// Code is a GB2312 double-byte character, lead byte × 256 + trail byte.
// Gives its lower-case initial letter, or a blank for anything that is not
// a GB2312 hanzi.
QChar PinyinInitialOf(quint16 code);
// Walks the bytes in the ANSI code page: single-byte characters are copied
// unchanged, double-byte characters give their initial; one result
// character per character of the text.
QString GetPinyinInitials(const QByteArray& ansiText);
// The same over a text, converted to the ANSI code page first.
QString GetPinyinInitials(const QString& text);
// True when every character is a lower-case letter that can begin a pinyin
// syllable (a to z without i, u and v); True for an empty text.
bool IsPinyinInitials(const QString& text);
