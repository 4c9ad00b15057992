/*
 * Publishes a drawing by having the CAD application plot its layouts to packages, which are then
 * merged into one output. `PublishDrawing` attaches to the application and runs `Converse`, which
 * opens the drawing, lists the layouts and settles the output name before `PlotAndMerge` plots,
 * merges and cleans up. All steps share a `CadConversation`, whose first failure becomes the
 * result. Closing the drawing and quitting the application are left to `PublishDrawing`, so
 * `Converse` may return at any step.
 */
#include "zelshell/publish.h"

#include "authoring_attach.h"
#include "authoring_com.h"
#include "publish_support.h"
#include "zelplatform/cad_automation.h"
#include "zelplatform/com_apartment.h"
#include "zelplatform/file_state.h"
#include "zelplatform/files.h"
#include "zelshell/merge.h"
#include "zelshell/resource_ids.h"

#include <deque>

namespace ZELShell {

namespace {

constexpr char16_t kPlotConfiguration[] = u"ZEL6 eFolio.qcf";

// A layout name becomes part of a path: one that could leave the drawing's
// folder (a separator, "..", a drive) is refused.
bool SafeLayoutName(const std::u16string& name) {
    return !name.empty() && name.find_first_of(u"/\\:") == std::u16string::npos &&
           name.find(u"..") == std::u16string::npos;
}

// The drawing's path up to its last "." (of the file name).
std::u16string LayoutBase(const std::u16string& path) {
    // A dot in a folder name does not count: "C:/a.b/plan" is returned whole, while
    // "C:/a.b/plan.dwg" gives "C:/a.b/plan".
    const std::size_t separator = path.find_last_of(u"/\\");
    const std::size_t dot = path.find_last_of(u'.');
    if (dot == std::u16string::npos || (separator != std::u16string::npos && dot < separator))
        return path;
    return path.substr(0, dot);
}

// One conversation with the application.
struct CadConversation : FirstFailure {
    // Both members are references, so the path and the services must outlive the conversation.
    CadConversation(const std::u16string& p, const PublishServices& s) : path(p), services(s) {}
    const std::u16string& path;
    const PublishServices& services;
};

// Plots the layouts and merges their packages into the output. Layout
// packages count only when this plot wrote them: a file that was there
// before and is unchanged is neither merged nor deleted.
void PlotAndMerge(CadConversation& c, ICadPlot* plot, const std::deque<std::u16string>& packages,
                  const std::u16string& output, PublishMode mode, std::vector<std::u16string>& outgoing) {
    // Taken before the plot and in the order of `packages`, so that index i means the same file in
    // both lists.
    std::vector<zelplatform::FileState> before;
    for (const std::u16string& package : packages)
        before.push_back(zelplatform::fileState(Utf8(package)));

    OwnedString target(output);
    OwnedVariant configuration = OwnedVariant::text(kPlotConfiguration);
    VARIANT_BOOL done = VARIANT_FALSE;
    const bool plotted = c.check(plot->PlotToFile(target.get(), configuration.get(), &done), "plotting");

    // The files this plot wrote, still in package order, which is the order they are merged in.
    // Only the first absent or unchanged package is kept for the error text.
    std::vector<ZELCore::ZELString> fresh;
    std::u16string missing;
    for (std::size_t i = 0; i < packages.size(); ++i) {
        const zelplatform::FileState now = zelplatform::fileState(Utf8(packages[i]));
        if (now.exists && now.regular && now != before[i])
            fresh.emplace_back(packages[i].c_str());
        else if (missing.empty())
            missing = packages[i];
    }
    if (plotted) {
        // A single missing layout stops the merge, so no output is made from only part of the
        // drawing.
        if (!missing.empty()) {
            c.fail(E_FAIL, "the plot did not write " + Utf8(missing));
        } else {
            const HRESULT merged = MergePackages(fresh, ZELCore::ZELString(output.c_str()), *c.services.ui,
                                                 c.services.resources.get());
            if (c.check(merged, "merging the layouts")) {
                // Opening, queuing and reporting use the name with the package extension, since
                // `output` may be a name the user typed.
                const ZELCore::ZELString written = WithPackageExtension(ZELCore::ZELString(output.c_str()));
                const std::u16string result(static_cast<const char16_t*>(written));
                // Publishing opens the result at once; in another mode its path is handed to the
                // caller through `outgoing`.
                if (mode == kModePublish)
                    c.services.ui->openWithRegisteredProgram(result);
                else
                    outgoing.push_back(result);
                ReportMade(c.services, c.path, result);
            }
        }
    }
    // Runs after a failed plot or merge too, so the layout packages written here do not stay
    // beside the drawing.
    for (const ZELCore::ZELString& package : fresh)
        zelplatform::removeFile(package.toUTF8());
}

void Converse(CadConversation& c, ICadApplication* app, PublishMode mode, std::vector<std::u16string>& outgoing,
              ComRef<ICadDocument>& document) {
    ComRef<ICadDocuments> documents;
    // This pattern recurs below: when the call itself failed, `check` has noted its error and the
    // `fail` that follows changes nothing. The second text counts only when the call succeeded but
    // returned a null object.
    if (!c.check(app->get_Documents(documents.put()), "asking for the documents") || !documents)
        return c.fail(E_FAIL, "the application has no documents collection");
    OwnedString drawing(c.path);
    OwnedVariant readOnly = OwnedVariant::missing();
    OwnedVariant password = OwnedVariant::missing();
    if (!c.check(documents->Open(drawing.get(), readOnly.get(), password.get(), document.put()), "opening the drawing") ||
        !document)
        return c.fail(E_FAIL, "the drawing did not open");

    ComRef<ICadPlot> plot;
    ComRef<ICadLayouts> layouts;
    LONG count = 0;
    // The order matters: each pointer is tested before the next call, and `layouts` is used for
    // the count only once it is known to be set.
    if (!c.check(document->get_Plot(plot.put()), "asking for the plot") || !plot ||
        !c.check(document->get_Layouts(layouts.put()), "asking for the layouts") || !layouts ||
        !c.check(layouts->get_Count(&count), "counting the layouts"))
        return c.fail(E_FAIL, "the drawing has no plot or layouts");
    // The count is cast to unsigned for the array below, where -1 would ask for 4294967295
    // elements.
    if (count < 0)
        return c.fail(E_FAIL, "the drawing reports a negative number of layouts");

    intptr_t window = 0;
    if (!c.check(app->get_HWND(&window), "asking for the main window"))
        return;
    if (c.services.bringWindowToTop)
        c.services.bringWindowToTop(window);

    SAFEARRAY* names = zelplatform::SafeArrayCreateVector(VT_BSTR, 0, ULONG(count));
    if (!names)
        return c.fail(E_OUTOFMEMORY, "no memory for the layout names");
    OwnedVariant toPlot;
    toPlot.get().vt = VT_ARRAY | VT_BSTR;
    toPlot.get().parray = names;  // the holder destroys it

    const std::u16string base = LayoutBase(c.path);
    std::deque<std::u16string> packages;
    // `packages` and the array of names are filled together but may differ in order: the array
    // keeps the application's order by index, while `packages` sets the order of the merge.
    for (LONG i = 0; i < count; ++i) {
        ComRef<ICadLayout> layout;
        OwnedString name;
        VARIANT_BOOL model = VARIANT_FALSE;
        OwnedVariant index = OwnedVariant::int32(i);
        if (!c.check(layouts->Item(index.get(), layout.put()), "asking for a layout") || !layout ||
            !c.check(layout->get_Name(name.put()), "asking for a layout's name") ||
            !c.check(layout->get_ModelType(&model), "asking for a layout's kind"))
            return c.fail(E_FAIL, "a layout could not be read");
        const std::u16string text = name.text();
        if (!SafeLayoutName(text))
            return c.fail(E_INVALIDARG, "layout name '" + Utf8(text) + "' would leave the drawing's folder");
        // With base "C:/d/plan" and layout "A1" this is "C:/d/plan-A1.zel". The name must match
        // the file the plot writes for that layout, or the layout counts as missing.
        const std::u16string package = base + u"-" + text + u".zel";
        // The model goes to the front: for A1, Model, A2 the list ends as Model, A1, A2.
        if (model != VARIANT_FALSE)
            packages.push_front(package);
        else
            packages.push_back(package);
        // The array stores its own copy of the string, so `name` can free its own at the end of
        // each turn.
        if (!c.check(zelplatform::SafeArrayPutElement(names, &i, name.get()), "listing the layouts"))
            return;
    }
    if (!c.check(plot->SetLayoutsToPlot(toPlot.get()), "choosing the layouts to plot"))
        return;

    std::u16string output;
    // When publishing this is just the name the save dialog proposes; in another mode the output
    // is written under it without asking.
    if (!MakeUniqueOutputName(c.path, u".zel", &output))
        return c.fail(E_FAIL, "the output name would be too long");
    if (mode == kModePublish) {
        std::u16string chosen;
        // Cancelling notes no failure, so the result remains S_OK while the drawing is still
        // closed by `PublishDrawing`.
        if (!c.services.ui->chooseSaveFile(PublishText(c.services, kStringPublishDialogTitle), output, &chosen))
            return;  // cancelled: nothing made, nothing deleted
        output = chosen;
    }
    PlotAndMerge(c, plot.get(), packages, output, mode, outgoing);
}

}  // namespace

HRESULT PublishDrawing(const std::u16string& path, PublishMode mode, std::vector<std::u16string>& outgoing,
                       const PublishServices& services) {
    try {
        zelplatform::ComApartment apartment;  // outlives every object of the conversation
        ComRef<ICadApplication> app;
        bool wasRunning = false;
        const HRESULT attached = AttachForRoute(CLSID_CadApplication, IID_ICadApplication, app.putVoid(), &wasRunning,
                                                services, path, "CAD application");
        // The message and the report were already given by `AttachForRoute`; reporting here would
        // double them.
        if (FAILED(attached))
            return attached;
        CadConversation c(path, services);
        // Held here and not in `Converse`, so that the drawing can be closed whichever step
        // returned early. Being declared after `app`, it is also released before it.
        ComRef<ICadDocument> document;
        // A copy that was already running keeps its visibility; only a new one has to be shown
        // first. If that fails, the conversation is skipped but the application is still told to
        // quit.
        if (wasRunning || c.check(app->put_Visible(VARIANT_TRUE), "showing the application"))
            Converse(c, app.get(), mode, outgoing, document);
        if (document) {
            OwnedVariant save = OwnedVariant::missing();
            OwnedVariant name = OwnedVariant::missing();
            // A failure to close becomes the result only when nothing failed earlier.
            c.check(document->Close(save.get(), name.get()), "closing the drawing");
            document.reset();
        }
        // Only a copy started for this call is ended; one that was already running may hold the
        // user's other drawings.
        if (!wasRunning)
            c.check(app->Quit(), "quitting the application");
        // One report for the whole conversation, with the reason of its first failure, made after
        // closing and quitting have had their chance to fail.
        if (FAILED(c.result))
            ReportFailure(services, path, c.reason);
        return c.result;
    } catch (...) {
        ReportFailure(services, path, "publishing failed");
        return E_FAIL;
    }
}

}  // namespace ZELShell
