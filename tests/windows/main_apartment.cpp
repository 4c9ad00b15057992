// The test programs' main thread is in a single-threaded apartment for the
// whole run, as the file manager's thread is: the system's automation calls
// (running objects, class objects, CoCreateInstance) need one, and the
// doubles a test registers before it calls a route live in it.

#include "zelplatform/com_apartment.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class MainApartment : public ::testing::Environment {
public:
    void SetUp() override { apartment_ = std::make_unique<zelplatform::ComApartment>(); }
    void TearDown() override { apartment_.reset(); }

private:
    std::unique_ptr<zelplatform::ComApartment> apartment_;
};

::testing::Environment* const kMainApartment = ::testing::AddGlobalTestEnvironment(new MainApartment);

}  // namespace
