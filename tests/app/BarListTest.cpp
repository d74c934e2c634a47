/*
 * Checks how a bar list creates, hands out and detaches its bars. SetWindow keeps the window and
 * triggers CreateBars, which the test subclass overrides to add a chosen number of counting bars;
 * GetBar and FreeAll then work on that list.
 */
#include <gtest/gtest.h>

#include "app/BarList.h"

namespace BarListTestFile {

namespace {

class TBar : public Implements<TInterfacedObject, ITaskBar> {
public:
    ZELVO_CLASS(TBar)
    void Detach() override { ++detached; }
    void SaveState() override {}
    void RestoreState() override {}
    void CurrentElementChanged() override {}
    int GetIndex() override { return 0; }
    QString GetCaption() override { return {}; }
    void ShowOn(QWidget*) override {}
    int detached = 0;
};

class TWindow : public Implements<TInterfacedObject, IAccountBookWindow> {
public:
    ZELVO_CLASS(TWindow)
    ComPtr<ISqlAccountBookElement> GetAccountBook() override { return nullptr; }
};

// Makes as many bars as it is told, for the window it was given.
class TTestBarList : public TBarList {
public:
    ZELVO_CLASS(TTestBarList)
    explicit TTestBarList(int count) : m_count(count) {}
    IAccountBookWindow* Window() const { return m_window.get(); }

protected:
    // Called by way of SetWindow, even with a null window, so a list has no bars before that call.
    void CreateBars() override
    {
        for (int i = 0; i < m_count; ++i) m_bars << ComPtr<ITaskBar>(new TBar);
    }

private:
    int m_count;
};

}  // namespace

TEST(BarList, BarsInTabOrderAndNothingOutsideThem)
{
    ComPtr<TTestBarList> list(new TTestBarList(4));
    ComPtr<IAccountBookWindow> window(new TWindow);
    list->SetWindow(window.get());
    EXPECT_EQ(list->Window(), window.get());
    EXPECT_EQ(list->GetCount(), 4);
    EXPECT_TRUE(list->GetBar(0));
    EXPECT_TRUE(list->GetBar(3));
    // Four bars have the indexes 0 to 3. Both neighbours of that range give an empty pointer
    // instead of failing.
    EXPECT_FALSE(list->GetBar(-1));
    EXPECT_FALSE(list->GetBar(4));
}

TEST(BarList, FreeAllDetachesEveryBarAndKeepsThem)
{
    ComPtr<TTestBarList> empty(new TTestBarList(0));
    empty->SetWindow(nullptr);
    empty->FreeAll();
    EXPECT_EQ(empty->GetCount(), 0);

    ComPtr<TTestBarList> list(new TTestBarList(2));
    list->SetWindow(nullptr);
    list->FreeAll();
    // Detaching does not empty the list, so a second call reaches the same bars again and each
    // counter ends at 2.
    list->FreeAll();
    ASSERT_EQ(list->GetCount(), 2);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(static_cast<TBar*>(list->GetBar(i).get())->detached, 2);
}

}  // namespace BarListTestFile
