#pragma once

// The CAD application's automation interface as this system uses it:
// exactly the operations the CAD publishing route calls, early bound, each
// a dual interface over IDispatch. Optional arguments are VARIANTs; one
// left out is VT_ERROR with DISP_E_PARAMNOTFOUND.

#include "zelplatform/shell_interfaces.h"
#include "zelplatform/variant.h"

#include <cstdint>

// The application's class identifier, under which it registers itself as
// running and is created.
inline constexpr CLSID CLSID_CadApplication = {
    0x5D8A2E61, 0x3B7C, 0x4F09, {0x8E, 0x14, 0xA9, 0x6C, 0x0B, 0x7D, 0x2F, 0x35}};

inline constexpr IID IID_ICadApplication = {
    0x6F1B7C20, 0x94D3, 0x4E2A, {0x8B, 0x51, 0x0C, 0x3E, 0x7A, 0x19, 0xD4, 0x60}};
inline constexpr IID IID_ICadDocuments = {
    0x6F1B7C21, 0x94D3, 0x4E2A, {0x8B, 0x51, 0x0C, 0x3E, 0x7A, 0x19, 0xD4, 0x60}};
inline constexpr IID IID_ICadDocument = {
    0x6F1B7C22, 0x94D3, 0x4E2A, {0x8B, 0x51, 0x0C, 0x3E, 0x7A, 0x19, 0xD4, 0x60}};
inline constexpr IID IID_ICadLayouts = {
    0x6F1B7C23, 0x94D3, 0x4E2A, {0x8B, 0x51, 0x0C, 0x3E, 0x7A, 0x19, 0xD4, 0x60}};
inline constexpr IID IID_ICadLayout = {
    0x6F1B7C24, 0x94D3, 0x4E2A, {0x8B, 0x51, 0x0C, 0x3E, 0x7A, 0x19, 0xD4, 0x60}};
inline constexpr IID IID_ICadPlot = {
    0x6F1B7C25, 0x94D3, 0x4E2A, {0x8B, 0x51, 0x0C, 0x3E, 0x7A, 0x19, 0xD4, 0x60}};

struct ICadDocuments;
struct ICadDocument;
struct ICadLayouts;
struct ICadLayout;
struct ICadPlot;

struct ICadApplication : IDispatch {
    virtual HRESULT put_Visible(VARIANT_BOOL visible) = 0;
    virtual HRESULT get_Documents(ICadDocuments** documents) = 0;
    // The main window's handle, pointer-sized.
    virtual HRESULT get_HWND(intptr_t* window) = 0;
    virtual HRESULT Quit() = 0;

protected:
    ~ICadApplication() = default;
};

struct ICadDocuments : IDispatch {
    virtual HRESULT Open(BSTR path, VARIANT readOnly, VARIANT password, ICadDocument** document) = 0;

protected:
    ~ICadDocuments() = default;
};

struct ICadDocument : IDispatch {
    virtual HRESULT get_Plot(ICadPlot** plot) = 0;
    virtual HRESULT get_Layouts(ICadLayouts** layouts) = 0;
    virtual HRESULT Close(VARIANT saveChanges, VARIANT fileName) = 0;

protected:
    ~ICadDocument() = default;
};

struct ICadLayouts : IDispatch {
    virtual HRESULT get_Count(LONG* count) = 0;
    // The index is a VT_I4 variant.
    virtual HRESULT Item(VARIANT index, ICadLayout** layout) = 0;

protected:
    ~ICadLayouts() = default;
};

struct ICadLayout : IDispatch {
    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT get_ModelType(VARIANT_BOOL* model) = 0;

protected:
    ~ICadLayout() = default;
};

struct ICadPlot : IDispatch {
    // A VT_ARRAY | VT_BSTR variant of one dimension holding layout names.
    virtual HRESULT SetLayoutsToPlot(VARIANT layouts) = 0;
    // Writes one package per plotted layout; `configuration` is a VT_BSTR.
    virtual HRESULT PlotToFile(BSTR output, VARIANT configuration, VARIANT_BOOL* done) = 0;

protected:
    ~ICadPlot() = default;
};

// The 3D design application, late bound: its class identifier and the
// dispatch identifiers of the members the design route calls.
inline constexpr CLSID CLSID_DesignApplication = {
    0xA4C71B93, 0x0E5D, 0x4862, {0xB3, 0xF0, 0x7D, 0x19, 0xE2, 0x5C, 0x8A, 0x46}};

enum DesignDispatchId : DISPID {
    kDesignAppVisible = 0x300010C,     // property put, VT_BOOL
    kDesignAppOpenDoc = 0x3000104,     // method (path, optional) -> document
    kDesignAppMainWindow = 0x300012A,  // property get -> VT_I4 window handle
    kDesignAppQuit = 0x3000109,        // method
    kDesignDocSaveCopy = 0x300020A,    // method (output path, VT_BOOL)
    kDesignDocDirty = 0x3000208,       // property put, VT_BOOL
    kDesignDocClose = 0x3000207,       // method (VT_BOOL discard)
};
