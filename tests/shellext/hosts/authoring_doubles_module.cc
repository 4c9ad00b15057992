// The doubles of the two authoring applications as an in-process server,
// for a class store to name under both class identifiers, so that zel
// publish can be run against them. The file named by ZEL_AUTHORING_DOUBLES
// sets them up, one instruction a line:
//   log PATH                    append every call to PATH
//   layout NAME model|sheet SRC a CAD layout; SRC is copied when plotted ("-": nothing)
//   package SRC                 what the 3D application saves
//   fail CALL                   that call fails ("Plot.PlotToFile")

#include "../../../platform/doubles/authoring_doubles.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using namespace zelplatform;

std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

void Configure(AutomationLog& log, std::vector<CadLayoutSetup>* layouts, std::string* package) {
    const char* file = std::getenv("ZEL_AUTHORING_DOUBLES");
    if (!file)
        return;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string what, a, b, c;
        words >> what >> a >> b >> c;
        if (what == "log")
            log.echo = a;
        else if (what == "fail")
            log.failing.insert(a);
        else if (what == "layout" && layouts)
            layouts->push_back(CadLayoutSetup{Widen(a), b == "model", c == "-" ? std::string() : c});
        else if (what == "package" && package)
            *package = a;
    }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID classId, REFIID riid,
                                                                            void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    IClassFactory* factory = nullptr;
    if (classId == CLSID_CadApplication) {
        auto state = std::make_shared<CadApplicationDouble::State>();
        Configure(state->log, &state->layouts, nullptr);
        factory = new doubles::Factory<CadApplicationDouble>(state);
    } else if (classId == CLSID_DesignApplication) {
        auto state = std::make_shared<DesignApplicationDouble::State>();
        Configure(state->log, nullptr, &state->package);
        factory = new doubles::Factory<DesignApplicationDouble>(state);
    } else {
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    factory->AddRef();
    const HRESULT hr = factory->QueryInterface(riid, object);
    factory->Release();
    return hr;
}
