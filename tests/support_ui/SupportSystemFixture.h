#pragma once

#include "common/Cp1251.h"
#include "support/DialogScript.h"
#include "support/SyncTestKit.h"

#include <QString>
#include <gtest/gtest.h>

#include <string>

// A fresh installation past its first start, and a support system of its own (created on first
// use, asking through the fake interface, which cancels every box with a choice) for the forms
// under test to work on. Its timer never fires during a test.
class SupportSystemTest : public synctest::SupportTest {
protected:
    SupportSystemTest() { Timings = {3600000, 3600000}; }
    static QString Q(const std::string &cp1251) { return FromCp1251(cp1251); }

    DialogScript Script;
};
