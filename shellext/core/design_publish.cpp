#include "zelshell/publish.h"

#include "authoring_attach.h"
#include "authoring_com.h"
#include "publish_support.h"
#include "zelplatform/cad_automation.h"
#include "zelplatform/com_apartment.h"
#include "zelshell/resource_ids.h"

namespace ZELShell {

namespace {

HRESULT Call(IDispatch* target, DISPID member, WORD kind, std::vector<OwnedVariant> arguments,
             VARIANT* result = nullptr) {
    return DispatchCall(target, member, kind, arguments, result);
}

std::vector<OwnedVariant> Arguments(OwnedVariant a) {
    std::vector<OwnedVariant> list;
    list.push_back(std::move(a));
    return list;
}

std::vector<OwnedVariant> Arguments(OwnedVariant a, OwnedVariant b) {
    std::vector<OwnedVariant> list = Arguments(std::move(a));
    list.push_back(std::move(b));
    return list;
}

// The window handle comes as a 32-bit integer; handles are sign-extended
// to pointer size.
bool WindowOf(const VARIANT& value, intptr_t* window) {
    switch (value.vt) {
    case VT_I4:
    case VT_INT:
        *window = intptr_t(int32_t(value.lVal));
        return true;
    case VT_I8:
        *window = intptr_t(value.llVal);
        return true;
    default:
        return false;
    }
}

}  // namespace

HRESULT PublishDesignDocument(const std::u16string& path, PublishMode mode, std::vector<std::u16string>& outgoing,
                              const PublishServices& services) {
    try {
        zelplatform::ComApartment apartment;  // outlives every object of the conversation
        ComRef<IDispatch> app;
        bool wasRunning = false;
        const HRESULT attached = AttachForRoute(CLSID_DesignApplication, IID_IDispatch, app.putVoid(), &wasRunning,
                                                services, path, "3D design application");
        if (FAILED(attached))
            return attached;
        FirstFailure failure;
        auto check = [&](HRESULT hr, const char* what) { return failure.check(hr, what); };
        auto finish = [&]() {
            if (!wasRunning)
                check(Call(app.get(), kDesignAppQuit, DISPATCH_METHOD, {}), "quitting the application");
            if (FAILED(failure.result))
                ReportFailure(services, path, failure.reason);
            return failure.result;
        };

        if (!wasRunning &&
            !check(Call(app.get(), kDesignAppVisible, DISPATCH_PROPERTYPUT, Arguments(OwnedVariant::boolean(true))),
                   "showing the application"))
            return finish();

        ComRef<IDispatch> document;
        {
            OwnedVariant opened;
            const HRESULT hr = Call(app.get(), kDesignAppOpenDoc, DISPATCH_METHOD,
                                    Arguments(OwnedVariant::text(path), OwnedVariant::missing()), opened.put());
            VARIANT& v = opened.get();
            if (SUCCEEDED(hr) && (v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) && v.punkVal)
                v.punkVal->QueryInterface(IID_IDispatch, document.putVoid());
            if (!document) {
                if (!wasRunning)
                    Call(app.get(), kDesignAppQuit, DISPATCH_METHOD, {});
                services.ui->showMessage(PublishText(services, kStringDocumentCannotBeOpened));
                ReportFailure(services, path, "the 3D design application cannot open the document");
                return E_FAIL;
            }
        }

        OwnedVariant windowValue;
        intptr_t window = 0;
        bool ok = check(Call(app.get(), kDesignAppMainWindow, DISPATCH_PROPERTYGET, {}, windowValue.put()),
                        "asking for the main window");
        if (ok && !WindowOf(windowValue.get(), &window))
            ok = check(DISP_E_TYPEMISMATCH, "reading the main window");
        if (ok && services.bringWindowToTop)
            services.bringWindowToTop(window);

        std::u16string output;
        if (ok && !MakeUniqueOutputName(path, u".zel", &output)) {
            ok = false;
            failure.fail(E_FAIL, "the output name would be too long");
        }
        bool save = ok;
        if (ok && mode == kModePublish) {
            std::u16string chosen;
            save = services.ui->chooseSaveFile(PublishText(services, kStringPublishDialogTitle), output, &chosen);
            if (save)
                output = chosen;
        }
        if (save) {
            OwnedVariant answer;
            bool saved = check(Call(document.get(), kDesignDocSaveCopy, DISPATCH_METHOD,
                                    Arguments(OwnedVariant::text(output), OwnedVariant::boolean(true)), answer.put()),
                               "saving the package");
            if (saved && answer.get().vt == VT_BOOL && answer.get().boolVal == VARIANT_FALSE)
                saved = check(E_FAIL, "saving the package");
            if (saved) {
                if (mode == kModePublishAndMail)
                    outgoing.push_back(output);
                ReportMade(services, path, output);
            }
        }

        check(Call(document.get(), kDesignDocDirty, DISPATCH_PROPERTYPUT, Arguments(OwnedVariant::boolean(false))),
              "marking the document saved");
        check(Call(document.get(), kDesignDocClose, DISPATCH_METHOD, Arguments(OwnedVariant::boolean(true))),
              "closing the document");
        document.reset();
        return finish();
    } catch (...) {
        ReportFailure(services, path, "publishing failed");
        return E_FAIL;
    }
}

}  // namespace ZELShell
