/*
 * Presents a stored text as a view element: one fixed caption answers the three caption queries,
 * the page data is the text itself, and synchronization and connection point are null, which
 * callers must expect.
 */
#include "app/DynHtmlPageElement.h"

#include "framework/opclass/UIConnectionPoint.h"

namespace {
const QString kWebPageCaption = QStringLiteral("网页");
}

TDynHtmlPageElement::TDynHtmlPageElement(const QString& html) : m_html(html) { SetID(NewID()); }

QString TDynHtmlPageElement::GetCaption() { return kWebPageCaption; }
QString TDynHtmlPageElement::GetDescription() { return kWebPageCaption; }
QString TDynHtmlPageElement::GetTypeCaption() { return kWebPageCaption; }
ComPtr<ISynchronizationAble> TDynHtmlPageElement::GetSynchronization() { return nullptr; }
Variant TDynHtmlPageElement::GetPageData() { return Variant(m_html); }
ComPtr<IUIConnectionPoint> TDynHtmlPageElement::GetConnectionPoint() { return nullptr; }
