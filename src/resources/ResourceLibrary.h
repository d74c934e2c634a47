#pragma once

// The product's resource library: HTML templates and pictures compiled into
// the program as one Qt resource bundle. The system names the library by file
// names ending in "ui.dll" ("ZelvoUI.Dll", "res://ZelvoUI.dll/..."); every
// such name means this bundle, and names inside it compare without case.

#include <optional>

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QString>

namespace reslib {

// True for the file names that mean the resource library: any name whose
// file part ends in "ui.dll", compared without case. Other names name a
// library that does not exist here.
bool IsResourceLibName(const QString& libName);

// The bytes of an HTML template ("Account.htm"); nothing when the library
// holds no such template.
std::optional<QByteArray> LoadHtml(const QString& name);

// A picture of the library by its name without extension ("ProgLogo"); a
// null image when the library holds no such picture.
QImage LoadBitmap(const QString& name);

// A picture of the program's own resources (not the library); a null image
// when there is none.
QImage LoadModuleBitmap(const QString& name);

// A picture of the library (or else the program's own) drawn at twice its
// size when one is ("NAME@2x", device-pixel ratio 2), so it stays sharp at
// scale 2; the plain picture otherwise; a null image when there is none.
QImage LoadPicture(const QString& name);

// The program's window icon, at one and two times its size.
QIcon ProgramIcon();

// "res://<any>ui.dll/NAME" (any case) -> the bundle path of NAME (":/..."),
// for pages that show the library's pictures; empty for other addresses or a
// name the library does not hold.
QString ResolveResUrl(const QString& url);

}  // namespace reslib
