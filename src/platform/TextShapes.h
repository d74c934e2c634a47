#pragma once

// A line of text shaped once in a font for both its measuring and its
// drawing. A list's first screen measured the texts of its first rows for
// its columns' widths and then shaped the same texts again to paint them,
// and each later screen shaped again the texts its rows repeat (dates,
// stores, names, small numbers): shaping was a good third of the window
// thread's work in a list's screen. The shapes are kept per font on the
// window thread, a few thousand texts at most, the pixels and the widths
// being those of QFontMetrics::horizontalAdvance and QPainter::drawText.

#include <QFont>
#include <QRectF>
#include <QString>
#include <Qt>

class QPainter;

namespace plat {

// Whether a character's shaping in a line is its advance and the kerning of
// its pair: printable ASCII, the Han ideographs, their punctuation, the
// full-width forms and the ellipsis. Any other (controls, U+009C that parts
// a text's variants, marks, the scripts whose letters join or reorder,
// surrogates) is not.
bool ShapedAsAdvances(char16_t u);

// QFontMetrics(font).horizontalAdvance(text), the text's shapes kept for
// its drawing on the window thread.
int TextWidth(const QFont& font, const QString& text);

// The width QFontMetrics::elidedText holds a text against before it cuts
// it (the shaped width unrounded), with its shapes kept; below zero for a
// text whose shapes are not kept (it is measured and drawn the plain way).
qreal KeptTextWidth(const QFont& font, const QString& text);

// QFontMetrics(font).elidedText(text, Qt::ElideRight, width), kept on the
// window thread: a text too wide for its column is cut alike on each screen
// that shows it, and its cut text's shapes are kept in turn.
QString ElidedTextLine(const QFont& font, const QString& text, int width);

// painter.drawText(rect, align | Qt::TextSingleLine, text), the text's
// shapes taken from those kept for the painter's font.
void DrawTextLine(QPainter& painter, const QRectF& rect, Qt::Alignment align, const QString& text);

// The shapes kept, for the tests: how many texts of all fonts.
int KeptTextShapes();

}  // namespace plat
