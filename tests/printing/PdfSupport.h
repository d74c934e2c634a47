#pragma once

// Reading printed PDF files back with poppler's tools.

#include <cmath>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

namespace pdftest {

struct Word {
    QString text;
    double xMin, yMin, xMax, yMax;  // points from the page's top-left corner
    int page;                       // from 1
};

inline double PointsToMM(double points) { return points * 25.4 / 72; }

inline QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QList<Word> Words(const QString& file)
{
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    QList<Word> words;
    int page = 0;
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (const QString& line : html.split(QLatin1Char('\n'))) {
        if (line.contains(QStringLiteral("<page "))) ++page;
        const auto m = word.match(line);
        if (m.hasMatch())
            words << Word{m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                          m.captured(4).toDouble(), page};
    }
    return words;
}

// The text of one page, laid out as printed.
inline QString PageText(const QString& file, int page)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                              QStringLiteral("-l"), QString::number(page), file, QStringLiteral("-")});
}

inline int PageCount(const QString& file)
{
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    const auto m = pages.match(run(QStringLiteral("pdfinfo"), {file}));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

inline QString PageSize(const QString& file)
{
    static const QRegularExpression size(QStringLiteral("Page size:\\s+([\\d.]+ x [\\d.]+) pts"));
    const auto m = size.match(run(QStringLiteral("pdfinfo"), {file}));
    return m.hasMatch() ? m.captured(1) : QString();
}

// The dark pixels (grey below 128) inside an area of a page (millimetres
// from the page's top-left corner) as poppler renders the page at 50 dpi,
// the way the sheet comes out, unlike its extractable text; -1 when the
// page could not be rendered.
inline int DarkPixels(const QString& file, int page, const QRectF& mm)
{
    const QString prefix = QFileInfo(file).dir().filePath(QStringLiteral("rendered-%1").arg(page));
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), QStringLiteral("-f"), QString::number(page),
                                     QStringLiteral("-l"), QString::number(page), file, prefix});
    const QImage image(prefix + QStringLiteral(".png"));
    if (image.isNull()) return -1;
    const double px = 50 / 25.4;
    const QRect area = QRect(int(mm.left() * px), int(mm.top() * px), int(std::ceil(mm.width() * px)),
                             int(std::ceil(mm.height() * px)))
                           .intersected(image.rect());
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128) ++dark;
    return dark;
}

}  // namespace pdftest
