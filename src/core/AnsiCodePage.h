#pragma once

#include <QByteArray>
#include <QString>

// The "ANSI code page" of the system's users is GBK (Windows code page 936):
// digests, pinyin initials and some web forms work on those bytes, so the
// conversion must not depend on the Linux locale. Done through glibc iconv.

// Each character that GBK cannot represent becomes one '?', as the Windows
// conversion with its default character does.
QByteArray ToAnsiCodePage(const QString& text);
// Bytes that are not valid GBK become U+FFFD.
QString FromAnsiCodePage(const QByteArray& bytes);
