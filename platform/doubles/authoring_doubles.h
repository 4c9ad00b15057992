/*
 * Answers automation calls from a State that the test fills in. The objects of one application
 * share it through shared_ptr, so the log and settings stay readable after those objects are
 * released. On the CAD side it also carries data between calls: Documents.Open stores the path,
 * SetLayoutsToPlot stores the names, and PlotToFile combines both to name the packages it writes.
 * The design side is driven through Invoke with member identifiers instead of typed methods.
 * Objects start with no references, so whoever makes one must call AddRef before giving it out,
 * and the last Release deletes it.
 */
#pragma once

// Doubles of the two authoring applications for tests. Each records every
// call in a shared log ("Documents.Open /p/plan.krd missing missing"),
// fails any call named in `failing`, and, told to plot or save, copies
// prepared package files to the names asked. Register one as running
// (RegisterActiveObject) or as startable (CoRegisterClassObject with its
// factory).

#include "zelplatform/automation.h"
#include "zelplatform/cad_automation.h"
#include "zelplatform/variant.h"

#include <atomic>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zelplatform {

struct AutomationLog {
    std::vector<std::string> calls;
    // Matched against the bare name without the detail, so an entry fails every call of that name,
    // whatever its arguments.
    std::set<std::string> failing;  // call names ("Plot.PlotToFile")
    HRESULT failure = E_FAIL;
    int created = 0;  // applications made by a factory
    std::string echo;  // a file every call is also appended to, one a line

    // Records the call; answers the failure when it is to fail.
    HRESULT record(const std::string& name, const std::string& detail = std::string()) {
        calls.push_back(detail.empty() ? name : name + " " + detail);
        // The stream is a temporary that closes at the end of the statement, so the line is
        // written out before the call returns.
        if (!echo.empty())
            std::ofstream(echo, std::ios::app) << calls.back() << "\n";
        // The call is already in the log here, so a failed call can be found there too.
        return failing.count(name) ? failure : S_OK;
    }
    bool called(const std::string& name) const {
        // The added space keeps a name from matching a longer one: "Document.Close" finds
        // "Document.Close false missing" but would not find "Document.CloseAll". A name given with
        // its first arguments matches as well.
        for (const std::string& c : calls)
            if (c == name || c.rfind(name + " ", 0) == 0)
                return true;
        return false;
    }
};

namespace doubles {

// Works per UTF-16 unit, so a character outside ASCII becomes one question mark and a surrogate
// pair becomes two. File names to copy to pass through here as well, so prepared paths should be
// ASCII.
inline std::string narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

// Takes the length from the BSTR itself, so embedded zeros do not cut the text short; a null BSTR
// counts as empty.
inline std::string narrow(BSTR text) { return text ? narrow(std::u16string(text, SysStringLen(text))) : ""; }

inline std::string describe(const VARIANT& v) {
    // An optional argument that the caller leaves out arrives as this error code, not as an empty
    // variant.
    if (v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND)
        return "missing";
    switch (v.vt) {
    case VT_BSTR:
        return narrow(v.bstrVal);
    case VT_BOOL:
        // VARIANT_TRUE is -1, so a caller that passes a plain 1 shows up in the log as "bool?".
        return v.boolVal == VARIANT_TRUE ? "true" : v.boolVal == VARIANT_FALSE ? "false" : "bool?";
    case VT_I4:
        return std::to_string(v.lVal);
    default:
        // Other types are logged by number; an empty variant, for example, gives "vt0".
        return "vt" + std::to_string(v.vt);
    }
}

inline bool copyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!in || !out)
        return false;
    out << in.rdbuf();
    return bool(out);
}

// IUnknown and an IDispatch without members, for one interface.
template <class Interface>
class Object : public Interface {
public:
    explicit Object(const IID& iid) : iid_(iid) {}
    // Must be virtual, because Release deletes through this base while the object is usually a
    // derived double.
    virtual ~Object() = default;

    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (!object)
            return E_POINTER;
        // The three identifiers all give the same pointer, since Interface derives from IDispatch
        // and that from IUnknown. A success adds a reference that the caller has to release.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == iid_) {
            *object = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        // The count is kept in a local because the object, and references_ with it, may be gone by
        // the time the value is returned.
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // Names are never resolved, so a late bound caller has to know its member identifiers
    // beforehand.
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    const IID iid_;
    // Starts at zero, not one: an object that is never given a reference is never deleted by
    // Release.
    std::atomic<ULONG> references_{0};
};

// Gives a new object to the caller with its first reference, raising the count from 0 to 1.
// Callers name the interface as T, so that the derived pointer converts before it is stored.
template <class T>
HRESULT handOut(T* made, T** out) {
    made->AddRef();
    *out = made;
    return S_OK;
}

// Makes applications, counting them.
template <class Application>
class Factory : public IClassFactory {
public:
    // All applications from one factory get this same state, so their calls end up in one log.
    explicit Factory(std::shared_ptr<typename Application::State> state) : state_(std::move(state)) {}
    virtual ~Factory() = default;
    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // Counted before the interface is asked for, so a request for an unsupported interface
        // still counts as an application made.
        ++state_->log.created;
        Application* app = new Application(state_);
        // Holds the object during QueryInterface. On success the count goes 1, 2, 1 and the caller
        // keeps the last reference; on failure the Release brings it to 0 and deletes the
        // application.
        app->AddRef();
        const HRESULT hr = app->QueryInterface(riid, object);
        app->Release();
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    std::shared_ptr<typename Application::State> state_;
    std::atomic<ULONG> references_{0};
};

}  // namespace doubles

// ---- the CAD application ----

struct CadLayoutSetup {
    // Compared exactly with the names given to SetLayoutsToPlot.
    std::u16string name;
    bool model = false;
    std::string package;  // copied to the layout's package name when plotted; empty: nothing written
};

class CadApplicationDouble : public doubles::Object<ICadApplication> {
public:
    struct State {
        AutomationLog log;
        std::vector<CadLayoutSetup> layouts;
        intptr_t window = 0x5150;
        bool visible = false;
        // The path of the latest successful Documents.Open. It is shared by all documents of the
        // application, and closing one does not clear it.
        std::u16string opened;
        // The latest accepted selection. It belongs to the state and not to one plot object, so it
        // survives a second get_Plot.
        std::vector<std::u16string> toPlot;
    };

    explicit CadApplicationDouble(std::shared_ptr<State> state)
        : Object(IID_ICadApplication), state_(std::move(state)) {}

    HRESULT put_Visible(VARIANT_BOOL visible) override {
        const HRESULT hr = state_->log.record("Application.put_Visible", visible == VARIANT_TRUE ? "true" : "false");
        // A call told to fail leaves the state as it was; the other methods that store something
        // follow the same rule.
        if (SUCCEEDED(hr))
            state_->visible = visible == VARIANT_TRUE;
        return hr;
    }
    HRESULT get_Documents(ICadDocuments** documents) override;
    HRESULT get_HWND(intptr_t* window) override {
        const HRESULT hr = state_->log.record("Application.get_HWND");
        if (SUCCEEDED(hr))
            *window = state_->window;
        return hr;
    }
    HRESULT Quit() override { return state_->log.record("Application.Quit"); }

    std::shared_ptr<State> state_;
};

namespace doubles {

class CadLayout : public Object<ICadLayout> {
public:
    CadLayout(std::shared_ptr<CadApplicationDouble::State> s, std::size_t i)
        : Object(IID_ICadLayout), s_(std::move(s)), i_(i) {}
    HRESULT get_Name(BSTR* name) override {
        const HRESULT hr = s_->log.record("Layout.get_Name", std::to_string(i_));
        // Allocates a new string that the caller must free with SysFreeString.
        if (SUCCEEDED(hr))
            *name = SysAllocStringLen(s_->layouts[i_].name.data(), UINT(s_->layouts[i_].name.size()));
        return hr;
    }
    HRESULT get_ModelType(VARIANT_BOOL* model) override {
        const HRESULT hr = s_->log.record("Layout.get_ModelType", std::to_string(i_));
        if (SUCCEEDED(hr))
            *model = s_->layouts[i_].model ? VARIANT_TRUE : VARIANT_FALSE;
        return hr;
    }
    std::shared_ptr<CadApplicationDouble::State> s_;
    // A position in the shared list, not a copy of the entry, so the list must not shrink while
    // layout objects are in use.
    std::size_t i_;
};

class CadLayouts : public Object<ICadLayouts> {
public:
    explicit CadLayouts(std::shared_ptr<CadApplicationDouble::State> s) : Object(IID_ICadLayouts), s_(std::move(s)) {}
    HRESULT get_Count(LONG* count) override {
        const HRESULT hr = s_->log.record("Layouts.get_Count");
        if (SUCCEEDED(hr))
            *count = LONG(s_->layouts.size());
        return hr;
    }
    HRESULT Item(VARIANT index, ICadLayout** layout) override {
        // The comma operator logs the bad call and drops what record answers, so the type mismatch
        // is returned even when the call is listed as failing. The other argument checks use the
        // same form.
        if (index.vt != VT_I4)
            return s_->log.record("Layouts.Item", "bad index"), DISP_E_TYPEMISMATCH;
        const HRESULT hr = s_->log.record("Layouts.Item", std::to_string(index.lVal));
        if (FAILED(hr))
            return hr;
        // Indexes run from 0 to the count less one. The sign is tested before the cast, which
        // would turn -1 into a huge number. An index out of range has already been logged.
        if (index.lVal < 0 || std::size_t(index.lVal) >= s_->layouts.size())
            return DISP_E_BADINDEX;
        return handOut<ICadLayout>(new CadLayout(s_, std::size_t(index.lVal)), layout);
    }
    std::shared_ptr<CadApplicationDouble::State> s_;
};

class CadPlot : public Object<ICadPlot> {
public:
    explicit CadPlot(std::shared_ptr<CadApplicationDouble::State> s) : Object(IID_ICadPlot), s_(std::move(s)) {}
    HRESULT SetLayoutsToPlot(VARIANT layouts) override {
        std::string detail;
        std::vector<std::u16string> names;
        if (layouts.vt != (VT_ARRAY | VT_BSTR) || SafeArrayGetDim(layouts.parray) != 1)
            return s_->log.record("Plot.SetLayoutsToPlot", "not a string array"), DISP_E_TYPEMISMATCH;
        // These starting bounds describe an empty array, so the loop does not run if the bounds
        // cannot be read.
        LONG low = 0, high = -1;
        SafeArrayGetLBound(layouts.parray, 1, &low);
        SafeArrayGetUBound(layouts.parray, 1, &high);
        // Goes from the array's own lower bound, which need not be 0.
        for (LONG i = low; i <= high; ++i) {
            BSTR name = nullptr;
            // Gives a copy of the string, which is why it is freed at the end of each round.
            SafeArrayGetElement(layouts.parray, &i, &name);
            names.emplace_back(name ? std::u16string(name, SysStringLen(name)) : std::u16string());
            detail += (i == low ? "" : ",") + narrow(name);
            SysFreeString(name);
        }
        const HRESULT hr = s_->log.record("Plot.SetLayoutsToPlot", detail);
        // On failure the earlier selection stays in force for the next plot.
        if (SUCCEEDED(hr))
            s_->toPlot = names;
        return hr;
    }
    HRESULT PlotToFile(BSTR output, VARIANT configuration, VARIANT_BOOL* done) override {
        const HRESULT hr = s_->log.record("Plot.PlotToFile", narrow(output) + " " + describe(configuration));
        if (FAILED(hr))
            return hr;
        // The application writes one package per layout beside the drawing.
        std::u16string base = s_->opened;
        // Drops the extension before the layout name is added: "/p/plan.krd" with layout "A1"
        // gives "/p/plan-A1.zel". The output argument is only logged and plays no part in the
        // name.
        const std::size_t dot = base.find_last_of(u'.');
        if (dot != std::u16string::npos)
            base.resize(dot);
        // A selected name without a matching layout, or one whose package is empty, is passed over
        // without an error.
        for (const std::u16string& name : s_->toPlot)
            for (const CadLayoutSetup& layout : s_->layouts)
                if (layout.name == name && !layout.package.empty())
                    copyFile(layout.package, narrow(base + u"-" + name + u".zel"));
        // Reports true whether or not a package was copied, so a layout with an empty package
        // poses a plot that claims success and leaves no file.
        if (done)
            *done = VARIANT_TRUE;
        return S_OK;
    }
    std::shared_ptr<CadApplicationDouble::State> s_;
};

class CadDocument : public Object<ICadDocument> {
public:
    explicit CadDocument(std::shared_ptr<CadApplicationDouble::State> s) : Object(IID_ICadDocument), s_(std::move(s)) {}
    HRESULT get_Plot(ICadPlot** plot) override {
        const HRESULT hr = s_->log.record("Document.get_Plot");
        // Each call makes a new object over the same state, so two plot objects see one selection.
        return FAILED(hr) ? hr : handOut<ICadPlot>(new CadPlot(s_), plot);
    }
    HRESULT get_Layouts(ICadLayouts** layouts) override {
        const HRESULT hr = s_->log.record("Document.get_Layouts");
        return FAILED(hr) ? hr : handOut<ICadLayouts>(new CadLayouts(s_), layouts);
    }
    HRESULT Close(VARIANT save, VARIANT name) override {
        // Leaves the stored path and the selection alone; the close can be seen in the log.
        return s_->log.record("Document.Close", describe(save) + " " + describe(name));
    }
    std::shared_ptr<CadApplicationDouble::State> s_;
};

class CadDocuments : public Object<ICadDocuments> {
public:
    explicit CadDocuments(std::shared_ptr<CadApplicationDouble::State> s) : Object(IID_ICadDocuments), s_(std::move(s)) {}
    HRESULT Open(BSTR path, VARIANT readOnly, VARIANT password, ICadDocument** document) override {
        const HRESULT hr =
            s_->log.record("Documents.Open", narrow(path) + " " + describe(readOnly) + " " + describe(password));
        if (FAILED(hr))
            return hr;
        s_->opened = path ? std::u16string(path, SysStringLen(path)) : std::u16string();
        return handOut<ICadDocument>(new CadDocument(s_), document);
    }
    std::shared_ptr<CadApplicationDouble::State> s_;
};

}  // namespace doubles

// Defined down here because it needs the complete CadDocuments, which in turn needs the
// application's State.
inline HRESULT CadApplicationDouble::get_Documents(ICadDocuments** documents) {
    const HRESULT hr = state_->log.record("Application.get_Documents");
    return FAILED(hr) ? hr : doubles::handOut<ICadDocuments>(new doubles::CadDocuments(state_), documents);
}

// ---- the 3D design application, late bound ----

class DesignApplicationDouble : public doubles::Object<IDispatch> {
public:
    struct State {
        AutomationLog log;
        std::string package;  // copied to the output when saving; empty: nothing written
        // As a signed number this is -2147478988. Widening it to 64 bits fills the upper half with
        // ones, so a caller that compares or converts handles is tested on that case.
        int32_t window = int32_t(0x80001234u);  // a handle with the sign bit set
        // When false, OpenDoc still succeeds but its result holds a null object, a case apart from
        // a failing call.
        bool documentOpens = true;
    };

    explicit DesignApplicationDouble(std::shared_ptr<State> state) : Object(IID_IDispatch), state_(std::move(state)) {}

    HRESULT Invoke(DISPID member, REFIID, LCID, WORD kind, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                   UINT*) override;

    std::shared_ptr<State> state_;
};

namespace doubles {

// Arguments in their natural order, checked against the calling
// convention: last first in rgvarg, a property put's value named.
inline HRESULT arguments(const DISPPARAMS* params, WORD kind, std::size_t expected, std::vector<VARIANT>* out) {
    // The value of a property put counts as an argument, so a put expects 1 and a plain read 0.
    if (!params || params->cArgs != expected)
        return DISP_E_BADPARAMCOUNT;
    const bool put = (kind & DISPATCH_PROPERTYPUT) != 0;
    // Both directions are checked: a put without the named value is refused, and so is another
    // kind of call that carries it.
    if (put != (params->cNamedArgs == 1 && params->rgdispidNamedArgs &&
                params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT))
        return DISP_E_PARAMNOTFOUND;
    // For a call (path, flag), rgvarg holds flag at 0 and path at 1; counting down gives path,
    // then flag. The variants are copied flat, so their strings still belong to the caller: do not
    // clear them or keep them after the call.
    for (UINT i = params->cArgs; i-- > 0;)
        out->push_back(params->rgvarg[i]);
    return S_OK;
}

inline std::string describeAll(const std::vector<VARIANT>& args) {
    std::string text;
    for (const VARIANT& v : args)
        text += (text.empty() ? "" : " ") + describe(v);
    return text;
}

class DesignDocument : public Object<IDispatch> {
public:
    explicit DesignDocument(std::shared_ptr<DesignApplicationDouble::State> s) : Object(IID_IDispatch), s_(std::move(s)) {}

    HRESULT Invoke(DISPID member, REFIID, LCID, WORD kind, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                   UINT*) override {
        std::vector<VARIANT> args;
        switch (member) {
        case kDesignDocSaveCopy: {
            // The order of these tests matters: args is filled by arguments, so its elements may
            // be read only after that has succeeded.
            if (kind != DISPATCH_METHOD || FAILED(arguments(params, kind, 2, &args)) || args[0].vt != VT_BSTR ||
                args[1].vt != VT_BOOL)
                return s_->log.record("Document.SaveCopy", "bad arguments"), DISP_E_TYPEMISMATCH;
            const HRESULT hr = s_->log.record("Document.SaveCopy", describeAll(args));
            if (FAILED(hr))
                return hr;
            // Here the package goes to the path the caller asked for, unlike the CAD plot, which
            // derives the name from the drawing.
            if (!s_->package.empty())
                copyFile(s_->package, narrow(args[0].bstrVal));
            // A caller may pass no result when it does not want the answer.
            if (result) {
                result->vt = VT_BOOL;
                result->boolVal = VARIANT_TRUE;
            }
            return S_OK;
        }
        case kDesignDocDirty:
            // The kind must be equal to the put flag; a call that combines it with another flag is
            // logged as bad arguments.
            if (kind != DISPATCH_PROPERTYPUT || FAILED(arguments(params, kind, 1, &args)) || args[0].vt != VT_BOOL)
                return s_->log.record("Document.Dirty", "bad arguments"), DISP_E_TYPEMISMATCH;
            return s_->log.record("Document.Dirty", describeAll(args));
        case kDesignDocClose:
            if (kind != DISPATCH_METHOD || FAILED(arguments(params, kind, 1, &args)) || args[0].vt != VT_BOOL)
                return s_->log.record("Document.Close", "bad arguments"), DISP_E_TYPEMISMATCH;
            return s_->log.record("Document.Close", describeAll(args));
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }
    std::shared_ptr<DesignApplicationDouble::State> s_;
};

}  // namespace doubles

inline HRESULT DesignApplicationDouble::Invoke(DISPID member, REFIID, LCID, WORD kind, DISPPARAMS* params,
                                               VARIANT* result, EXCEPINFO*, UINT*) {
    using namespace doubles;
    std::vector<VARIANT> args;
    switch (member) {
    case kDesignAppVisible:
        if (kind != DISPATCH_PROPERTYPUT || FAILED(arguments(params, kind, 1, &args)) || args[0].vt != VT_BOOL)
            return state_->log.record("Application.Visible", "bad arguments"), DISP_E_TYPEMISMATCH;
        return state_->log.record("Application.Visible", describeAll(args));
    case kDesignAppOpenDoc: {
        // The type of the second argument is not checked, but it does appear in the log.
        if (kind != DISPATCH_METHOD || FAILED(arguments(params, kind, 2, &args)) || args[0].vt != VT_BSTR)
            return state_->log.record("Application.OpenDoc", "bad arguments"), DISP_E_TYPEMISMATCH;
        const HRESULT hr = state_->log.record("Application.OpenDoc", describeAll(args));
        if (FAILED(hr))
            return hr;
        // Without a place for the result the new document could not be returned, so this is
        // refused before one is made.
        if (!result)
            return E_POINTER;
        result->vt = VT_DISPATCH;
        result->pdispVal = nullptr;
        if (state_->documentOpens) {
            DesignDocument* document = new DesignDocument(state_);
            // The reference passes to the caller inside the result, and clearing that variant
            // releases it.
            document->AddRef();
            result->pdispVal = document;
        }
        return S_OK;
    }
    case kDesignAppMainWindow: {
        if (kind != DISPATCH_PROPERTYGET || FAILED(arguments(params, kind, 0, &args)))
            return state_->log.record("Application.MainWindow", "bad arguments"), DISP_E_TYPEMISMATCH;
        const HRESULT hr = state_->log.record("Application.MainWindow");
        if (SUCCEEDED(hr) && result) {
            result->vt = VT_I4;
            result->lVal = state_->window;
        }
        return hr;
    }
    case kDesignAppQuit:
        if (kind != DISPATCH_METHOD || FAILED(arguments(params, kind, 0, &args)))
            return state_->log.record("Application.Quit", "bad arguments"), DISP_E_TYPEMISMATCH;
        return state_->log.record("Application.Quit");
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

}  // namespace zelplatform
