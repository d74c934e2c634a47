#pragma once

// The view pages as the main window sees them: one page per page kind,
// filled with the page data of the element the window shows, and the
// commands the window's actions send to the current page.

#include "core/Interfaces.h"

class QWidget;

// Page commands sent through ICmdTarget.
inline constexpr TGUID cmdCut = TGUID::literal("{14FB9542-E5CC-40C5-BE1C-0FC6784617AB}");
inline constexpr TGUID cmdCopy = TGUID::literal("{B2411C83-E616-4E6E-8D82-AB48211BD282}");
inline constexpr TGUID cmdPaste = TGUID::literal("{C477A1C5-BC20-4A11-9CF7-D571AD4EF052}");
inline constexpr TGUID cmdSelectAll = TGUID::literal("{A03AE56F-8545-479C-96FE-D88840F34063}");
inline constexpr TGUID cmdReload = TGUID::literal("{6DC31DB6-87BF-45ED-8D0A-9BE117E787DE}");
inline constexpr TGUID cmdSynchronize = TGUID::literal("{4F548EB0-0169-40C8-9561-C7ED8494325F}");
inline constexpr TGUID cmdPageSetup = TGUID::literal("{8970C366-FD56-427F-88C3-A1129B7E329B}");
inline constexpr TGUID cmdPrintPreview = TGUID::literal("{A6D6C8A3-FF19-43DC-8382-D40041BC0063}");
inline constexpr TGUID cmdPrint = TGUID::literal("{9A579867-DC61-49C7-B149-C2BDB5613B2C}");

struct IViewPage : IInterface {
    ZELVO_INTERFACE(IInterface, "{0F3C7D51-2A64-4B9E-8E1D-6B5A9C07E213}");
    virtual bool HasFocus() = 0;
    // Empties the page before new data.
    virtual void Clear() = 0;
    // The page's main control becomes the parent's only child.
    virtual void ShowOn(QWidget* parent) = 0;
    // Data of the wrong type leaves the page empty; 0 either way.
    virtual int ShowData(const Variant& data) = 0;
};

// The list page's rows and selection.
struct IViewPage2 : IInterface {
    ZELVO_INTERFACE(IInterface, "{5B81E2C4-9D07-4F36-A1E8-3C62D4F09A75}");
    virtual ComPtr<IInterface> GetFocusedElement() = 0;
    virtual ComPtr<IInterfaceList> GetRows() = 0;
    virtual ComPtr<IInterfaceList> GetSelectedElements() = 0;
};

struct ICmdTarget : IInterface {
    ZELVO_INTERFACE(IInterface, "{C27A4F90-61B3-4D8E-9F25-E0B7A13C5D48}");
    // Fixed per page, whatever its state.
    virtual bool SupportsCommand(const TGUID& cmd) = 0;
    virtual bool GetCommandState(const TGUID& cmd) = 0;
    virtual int ExecuteCommand(const TGUID& cmd) = 0;
};
