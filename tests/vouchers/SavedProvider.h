#pragma once

// A provider saved into a book through its manager, as the provider form
// saves one, for the entry-form tests that pick it.

#include <gtest/gtest.h>

#include "basic/provider/ProviderElement.h"

inline ComPtr<IProviderElement> SaveProvider(ISqlAccountBookElement* book, const QString& name)
{
    ComPtr<TProviderManager> providers(new TProviderManager);
    providers->SetAccountBook(book);
    ComPtr<IProviderElement> provider = query<IProviderElement>(providers->NewElement());
    auto* p = dynamic_cast<TProviderElement*>(provider.get());
    EXPECT_TRUE(p);
    if (!p) return nullptr;
    p->SetField(QStringLiteral("ProviderName"), name);
    p->SetID(TGUID::create());
    EXPECT_EQ(p->Save(), 0);
    return provider;
}
