#include "zelshell/registrar.h"

#include "../../platform/doubles/registry_double.h"

#include <gtest/gtest.h>

#include <map>

namespace ZELShell {
namespace {

using zelplatform::RegistryRoot;
using zelplatform::RegistryStatus;

// Every key under HKEY_CLASSES_ROOT with its values, "name=text" joined.
std::map<std::u16string, std::u16string> Snapshot(zelplatform::Registry& registry) {
    std::map<std::u16string, std::u16string> out;
    std::function<void(const std::u16string&)> walk = [&](const std::u16string& path) {
        std::unique_ptr<zelplatform::RegistryKey> key;
        if (registry.openKey(RegistryRoot::kClassesRoot, path, zelplatform::kRegistryRead, &key) != RegistryStatus::kOk)
            return;
        std::vector<zelplatform::RegistryValue> values;
        key->values(&values);
        std::u16string joined;
        for (const auto& v : values)
            joined += (v.name.empty() ? u"@" : v.name) + u"=" + v.text + u";";
        if (!path.empty())
            out[path] = joined;
        std::vector<std::u16string> names;
        key->subkeyNames(&names);
        for (const auto& n : names)
            walk(path.empty() ? n : path + u"\\" + n);
    };
    walk(u"");
    return out;
}

constexpr char16_t kClass[] = u"{3B7E90A2-51D4-4C6B-A9E3-2F08D61C47B5}";

TEST(Registrar, WritesTheComponentsKeysWithTheModulePathAsData) {
    zelplatform::RegistryDouble registry;
    const std::u16string module = u"/opt/my \"zel\" %MODULEDIR% dir/ZELShellExtension.so";
    ASSERT_EQ(RegisterComponent(registry, module), S_OK);
    auto keys = Snapshot(registry);
    const std::u16string clsid = std::u16string(u"CLSID\\") + kClass;
    EXPECT_EQ(keys[u"ZELShellExtension.ZELShellExt.1"], u"@=ZELShellExt Class;");
    EXPECT_EQ(keys[u"ZELShellExtension.ZELShellExt\\CurVer"], u"@=ZELShellExtension.ZELShellExt.1;");
    EXPECT_EQ(keys[clsid + u"\\InprocServer32"], u"@=" + module + u";ThreadingModel=Apartment;");
    EXPECT_EQ(keys[clsid + u"\\Programmable"], u"");
    EXPECT_EQ(keys[u"*\\shellex\\ContextMenuHandlers\\Kestrane.ZEL.ContextMenu"], std::u16string(u"@=") + kClass + u";");
    EXPECT_EQ(keys[u".zel\\shellex\\{BB2E617C-0920-11d1-9A0B-00C04FC2D6C1}"], std::u16string(u"@=") + kClass + u";");
    EXPECT_EQ(keys[u"TypeLib\\{C2946E1D-7A35-4B08-8F6C-D15E0A93B2E7}\\1.0\\HELPDIR"],
              u"@=/opt/my \"zel\" %MODULEDIR% dir;");
    EXPECT_EQ(keys.size(), 30u);

    // A stale subkey of a replaced key goes at the next registration.
    registry.setDefault(RegistryRoot::kClassesRoot, clsid + u"\\Stale", u"x");
    registry.setDefault(RegistryRoot::kClassesRoot, u"*\\shellex\\ContextMenuHandlers\\Other", u"{other}");
    ASSERT_EQ(RegisterComponent(registry, module), S_OK);
    keys = Snapshot(registry);
    EXPECT_EQ(keys.count(clsid + u"\\Stale"), 0u);

    ASSERT_EQ(UnregisterComponent(registry), S_OK);
    keys = Snapshot(registry);
    for (const char16_t* kept : {u"*", u"*\\shellex", u"*\\shellex\\ContextMenuHandlers", u"CLSID", u".zel",
                                 u".zel\\shellex", u"TypeLib", u"Interface", u"*\\shellex\\ContextMenuHandlers\\Other"})
        EXPECT_EQ(keys.count(kept), 1u) << std::string(kept, kept + 1);
    EXPECT_EQ(keys.size(), 9u);
    // Removing what is gone already is no failure.
    EXPECT_EQ(UnregisterComponent(registry), S_OK);
}

TEST(Registrar, ReportsAStoreThatCannotBeChanged) {
    zelplatform::RegistryDouble registry;
    registry.failChangesWith = RegistryStatus::kDamaged;
    std::string error;
    EXPECT_EQ(RegisterComponent(registry, u"/m.so", &error), E_FAIL);
    EXPECT_NE(error.find("damaged"), std::string::npos);
    EXPECT_EQ(UnregisterComponent(registry, &error), E_FAIL);
    EXPECT_EQ(RegisterComponent(registry, u"", &error), E_FAIL);
}

TEST(Registrar, RefusesMalformedScripts) {
    const char* const bad[] = {
        "@ = \"before any key\"\n",
        "key sometimes A\n",
        "key keep\n",
        "key keep A\n  @ = unquoted\n",
        "key keep A\n  @ = \"open\n",
        "key keep A\n  @ = \"bad \\n escape\"\n",
        "key keep A\n  @ = \"caf\xC3\xA9\"\n",
        "key keep A\n  just words\n",
    };
    for (const char* script : bad) {
        std::vector<RegistrarKey> keys;
        std::string error;
        EXPECT_FALSE(ParseRegistrationScript(script, &keys, &error)) << script;
        EXPECT_EQ(error.rfind("line ", 0), 0u);
    }
    std::vector<RegistrarKey> keys;
    ASSERT_TRUE(ParseRegistrationScript(RegistrationScript(), &keys, nullptr));
    // An unknown variable is refused when it would be written.
    zelplatform::RegistryDouble registry;
    ASSERT_TRUE(ParseRegistrationScript("key remove A\n  @ = %NOPE%\n", &keys, nullptr));
    EXPECT_EQ(RegisterFromScript(keys, RegistrarVariables{}, registry), E_FAIL);
}

}  // namespace
}  // namespace ZELShell
