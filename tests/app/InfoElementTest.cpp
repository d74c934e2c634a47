/*
 * Checks how an element derived from TInfoElement is edited through a form: which form methods
 * run, in which order, and what result comes back. A scripted form notes its calls and hands out
 * preset answers, while a test element counts the forms made, the saves and the ID hook calls, so
 * both ends of an edit can be observed. Tables of cases drive Edit, which gets its form from
 * CreateEditForm, and EditWith, which is handed one. The notes are compared as one string of
 * words, so a step too many or out of order fails the case.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "app/InfoElement.h"

namespace InfoElementTestFile {

namespace {

// An edit form that answers from a script and records what it was asked.
class TScriptedForm : public Implements<TInterfacedObject, IEditUI> {
public:
    ZELVO_CLASS(TScriptedForm)
    HRESULT SetEditElement(IInterface* element) override
    {
        calls << QStringLiteral("set");
        shown = element;
        return setResult;
    }
    HRESULT SaveToElement(IInterface* element) override
    {
        calls << QStringLiteral("save");
        savedInto = element;
        return saveResult;
    }
    int EditModal() override
    {
        calls << QStringLiteral("edit");
        return modalResult;
    }
    int NewModal() override
    {
        calls << QStringLiteral("new");
        return modalResult;
    }

    // Zero lets a step pass; the cases put E_FAIL here or in saveResult to make the form refuse
    // the element or fail to write it.
    HRESULT setResult = 0;
    HRESULT saveResult = 0;
    // A set of flags, returned by EditModal and NewModal alike; the tests also combine
    // kEditUISaved with kEditUIGoOn.
    int modalResult = kEditUISaved;
    QStringList calls;
    // Plain pointers without a reference, kept to compare identity while the element is still
    // alive.
    IInterface* shown = nullptr;
    IInterface* savedInto = nullptr;
};

class TTestInfo : public TInfoElement {
public:
    ZELVO_CLASS(TTestInfo)
    int LoadData() override { return 0; }
    ComPtr<IEditUI> CreateEditForm() override
    {
        // Counted even when form is null, so the "no form" case still expects one form to have
        // been asked for.
        ++formsMade;
        return form;
    }
    int Save() override
    {
        ++saves;
        return saveResult;
    }
    void IDChanged() override { ++hooks; }

    ComPtr<IEditUI> form;
    int formsMade = 0;
    int saves = 0;
    int saveResult = 0;
    int hooks = 0;
};

}  // namespace

TEST(InfoElement, TheBaseHasNoForm)
{
    class TBare : public TInfoElement {
    public:
        ZELVO_CLASS(TBare)
        int LoadData() override { return 0; }
        int Save() override { return 0; }
    };
    ComPtr<TBare> e(new TBare);
    EXPECT_FALSE(e->CreateEditForm());
    // Edit also fails on an element without an ID, so one is set first to make the missing form
    // the cause of E_FAIL.
    e->SetID(TGUID::create());
    EXPECT_EQ(e->Edit(), E_FAIL);
}

TEST(InfoElement, EditRunsTheKindsFormAndSaves)
{
    // saveToResult is the form's answer when writing the fields, saveResult the element's own when
    // storing them. If the form fails there, Save is not reached, hence saves 0 in the last case.
    struct Case {
        const char* name;
        bool withID;
        bool withForm;
        HRESULT setResult;
        int modalResult;
        HRESULT saveToResult;
        int saveResult;
        int expected;
        const char* calls;
        int saves;
    };
    const Case cases[] = {
        {"no identity: no form is made", false, true, 0, kEditUISaved, 0, 0, E_FAIL, "", 0},
        {"no form", true, false, 0, kEditUISaved, 0, 0, E_FAIL, "", 0},
        {"the form refuses the element", true, true, E_FAIL, kEditUISaved, 0, 0, E_FAIL, "set", 0},
        {"cancelled", true, true, 0, 0, 0, 0, E_FAIL, "set edit", 0},
        {"go-on alone is no saving", true, true, 0, kEditUIGoOn, 0, 0, E_FAIL, "set edit", 0},
        {"saved", true, true, 0, kEditUISaved, 0, 0, 0, "set edit save", 1},
        {"saved, go on", true, true, 0, kEditUISaved | kEditUIGoOn, 0, 0, 0, "set edit save", 1},
        {"the store fails", true, true, 0, kEditUISaved, 0, 7, 7, "set edit save", 1},
        {"the form cannot write the fields", true, true, 0, kEditUISaved, E_FAIL, 0, E_FAIL, "set edit save", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<TScriptedForm> form(new TScriptedForm);
        form->setResult = c.setResult;
        form->modalResult = c.modalResult;
        form->saveResult = c.saveToResult;
        ComPtr<TTestInfo> e(new TTestInfo);
        e->saveResult = c.saveResult;
        if (c.withID) e->SetID(TGUID::create());
        if (c.withForm) e->form = form.get();
        const TGUID id = e->GetID();

        EXPECT_EQ(e->Edit(), c.expected);
        EXPECT_EQ(form->calls.join(QLatin1Char(' ')), QString::fromUtf8(c.calls));
        EXPECT_EQ(e->saves, c.saves);
        // Edit leaves the ID as it was, including the null ID of the first case.
        EXPECT_EQ(e->GetID(), id);
        EXPECT_EQ(e->formsMade, c.withID ? 1 : 0);
        if (!form->calls.isEmpty()) {
            EXPECT_TRUE(SameObject(form->shown, e->AsInterface()));
        }
        // The form notes the element before answering, so this also covers the case in which
        // SaveToElement fails.
        if (form->savedInto) {
            EXPECT_TRUE(SameObject(form->savedInto, e->AsInterface()));
        }
    }
}

TEST(InfoElement, EditWithEntersANewElementAndGivesItAnID)
{
    ComPtr<TScriptedForm> form(new TScriptedForm);
    form->modalResult = kEditUISaved | kEditUIGoOn;
    ComPtr<TTestInfo> e(new TTestInfo);
    bool goOn = false;
    // The element has no ID yet, so NewModal is expected where the cases with an ID expect
    // EditModal.
    EXPECT_EQ(e->EditWith(form.get(), goOn), 0);
    EXPECT_TRUE(goOn);
    EXPECT_EQ(form->calls.join(QLatin1Char(' ')), QStringLiteral("set new save"));
    EXPECT_FALSE(e->IsNullID());
    // Stored directly: the kind's ID hook does not take it for a change.
    EXPECT_EQ(e->hooks, 0);
    EXPECT_EQ(e->saves, 1);
    EXPECT_EQ(e->formsMade, 0);
}

TEST(InfoElement, EditWithOutcomes)
{
    struct Case {
        const char* name;
        bool withForm;
        bool withID;
        HRESULT setResult;
        int modalResult;
        int saveResult;
        int expected;
        bool goOn;
        const char* calls;
    };
    const Case cases[] = {
        {"no form", false, true, 0, kEditUISaved, 0, E_FAIL, false, ""},
        {"refused", true, true, E_FAIL, kEditUISaved, 0, E_FAIL, false, "set"},
        {"cancelled new entry", true, false, 0, 0, 0, E_FAIL, false, "set new"},
        {"cancelled after asking to go on", true, true, 0, kEditUIGoOn, 0, E_FAIL, false, "set edit"},
        {"edited", true, true, 0, kEditUISaved, 0, 0, false, "set edit save"},
        {"edited, store fails, go on", true, true, 0, kEditUISaved | kEditUIGoOn, 5, 5, true, "set edit save"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<TScriptedForm> form(new TScriptedForm);
        form->setResult = c.setResult;
        form->modalResult = c.modalResult;
        ComPtr<TTestInfo> e(new TTestInfo);
        e->saveResult = c.saveResult;
        if (c.withID) e->SetID(TGUID::create());
        const TGUID id = e->GetID();
        // Starts as true so that an expected false proves EditWith resets it, even when there is
        // no form or the form refuses.
        bool goOn = true;
        EXPECT_EQ(e->EditWith(c.withForm ? form.get() : nullptr, goOn), c.expected);
        EXPECT_EQ(goOn, c.goOn);
        EXPECT_EQ(form->calls.join(QLatin1Char(' ')), QString::fromUtf8(c.calls));
        // A failed edit must not hand out an ID: after the cancelled new entry it is still null.
        if (c.expected == E_FAIL) {
            EXPECT_EQ(e->GetID(), id);
        }
    }
}

}  // namespace InfoElementTestFile
