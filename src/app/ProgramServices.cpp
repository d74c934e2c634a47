// The program object's small shared services: the data folder, the resource
// library, the default page set-up and the display text of cell values.

#include "app/BrightloomProgam.h"
#include "core/CellValues.h"
#include "core/ExportText.h"
#include "core/Format.h"
#include "core/SystemState.h"
#include "core/TextUtils.h"
#include "platform/Registry.h"
#include "resources/ResourceLibrary.h"

QString TBrightloomProgam::GetDataDir()
{
    // Named after the program's class, so that two products on one machine
    // keep their options apart.
    return GetAppDataFolder() + QLatin1Char('/') + ClassName();
}

// --- the resource library --------------------------------------------------------

QString TBrightloomProgam::LoadResourceText(const QString& name)
{
    if (!reslib::IsResourceLibName(GetResourceLibName())) return QString();
    const std::optional<QByteArray> bytes = reslib::LoadHtml(name);
    if (!bytes) throw EResNotFound(Format(QStringLiteral("Resource %s not found"), {name}));
    // The templates are ours and kept in UTF-8.
    return QString::fromUtf8(*bytes);
}

QImage TBrightloomProgam::LoadResourceBitmap(const QString& name)
{
    if (!reslib::IsResourceLibName(GetResourceLibName())) return QImage();
    return reslib::LoadBitmap(name);
}

// --- default page set-up -------------------------------------------------------------

int TBrightloomProgam::LoadPrintOption(TPageSetupRecord& setup)
{
    const QString root = GetRegistryRoot();
    plat::Registry reg(plat::RegistryHive::CurrentUser);
    if (reg.openKey(root + QStringLiteral("\\PrintOption\\MarginMM"), false)) {
        if (auto v = reg.readInteger(QStringLiteral("Left"))) setup.Left = *v;
        if (auto v = reg.readInteger(QStringLiteral("Top"))) setup.Top = *v;
        if (auto v = reg.readInteger(QStringLiteral("Right"))) setup.Right = *v;
        if (auto v = reg.readInteger(QStringLiteral("Bottom"))) setup.Bottom = *v;
    }
    if (!reg.openKey(root + QStringLiteral("\\PrintOption\\Paper"), false)) return 0;
    if (auto v = reg.readInteger(QStringLiteral("PaperType"))) {
        // A stored number outside the paper kinds is taken as a custom size.
        setup.PaperType = (*v >= 0 && *v <= int(pCustom)) ? TPaperType(*v) : pCustom;
    }
    if (auto v = reg.readInteger(QStringLiteral("PaperWidthMM"))) setup.PaperWidthMM = *v;
    if (auto v = reg.readInteger(QStringLiteral("PaperHeightMM"))) setup.PaperHeightMM = *v;
    // A custom paper size always reads as portrait.
    const std::optional<qint32> orientation = reg.readInteger(QStringLiteral("Orientation"));
    setup.Orientation = (setup.PaperType != pCustom && orientation && *orientation == 1) ? 1 : 0;
    return 0;
}

int TBrightloomProgam::SavePrintOption(const TPageSetupRecord& setup)
{
    const QString root = GetRegistryRoot();
    plat::Registry reg(plat::RegistryHive::CurrentUser);
    if (reg.openKey(root + QStringLiteral("\\PrintOption\\MarginMM"), true)) {
        reg.writeInteger(QStringLiteral("Left"), setup.Left);
        reg.writeInteger(QStringLiteral("Top"), setup.Top);
        reg.writeInteger(QStringLiteral("Right"), setup.Right);
        reg.writeInteger(QStringLiteral("Bottom"), setup.Bottom);
    }
    if (reg.openKey(root + QStringLiteral("\\PrintOption\\Paper"), true)) {
        reg.writeInteger(QStringLiteral("PaperType"), int(setup.PaperType));
        reg.writeInteger(QStringLiteral("PaperWidthMM"), setup.PaperWidthMM);
        reg.writeInteger(QStringLiteral("PaperHeightMM"), setup.PaperHeightMM);
        reg.writeInteger(QStringLiteral("Orientation"), setup.Orientation);
    }
    return 0;
}

// --- values ----------------------------------------------------------------------------

// Not the lists' own cell display (FormatCellValue): numbers keep up to
// eight decimals here and a zero date shows empty.
QString TBrightloomProgam::FormatValue(quint32 flags, const Variant& value)
{
    try {
        if (flags & CellFlags::Number) {
            if (!value.isNumeric()) return VarToText(value);
            if (flags & CellFlags::PercentExcel) return Format(QStringLiteral("%f%%"), {value.toDouble() * 100});
            if (value.type() == VarType::Currency) return FormatCurr(QStringLiteral(",0.########"), value.toCurrency());
            return FormatFloat(QStringLiteral(",0.########"), value.toDouble());
        }
        if (flags & CellFlags::Money) {
            if (!value.isNumeric()) return VarToText(value);
            return FormatCurr(QStringLiteral(",0.00"), value.toCurrency());
        }
        if ((flags & CellFlags::MultiLine) || !(flags & CellFlags::DateTime) || value.type() != VarType::Date) return VarToText(value);
        // The zero date stands for "no date".
        return value.toDateTime().value == 0 ? QString() : VarToText(value);
    } catch (const Exception&) {
        // A number beyond the money range: shown as it is rather than lost.
        return VarToText(value);
    }
}

Variant TBrightloomProgam::StrToVariant(const QString& text) { return Variant(text); }

bool TBrightloomProgam::HashEquals(const QString& text, IInterface* obj)
{
    ComPtr<IHashObject> hashed = query<IHashObject>(obj);
    return hashed && hashed->GetHash() == HashText(text);
}
