#include "server/PackageInspector.h"
#include "server/ServerError.h"

#include "support/PackageKit.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmora::server;
using packagekit::MessDat;

namespace {

TEST(PackageInspector, ReadsTheControlFileOfAPackageTheInstallerTakes) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("p.zip").toStdString();
    packagekit::WriteZip(path, {{"./mess.dat", MessDat("0", "1.0", "1.1 \xEF\xF0\xEE")},
                                {"todo.bat", "exit 0\n"},
                                {"bin/velmora", "program"}});
    const PackageControl control = InspectPackage(QString::fromStdString(path));
    EXPECT_EQ(control.updateTime, 0);
    EXPECT_EQ(control.fromVersion, "1.0");
    // Code page 1251 bytes, as the installer compares them.
    EXPECT_EQ(control.toVersion, "1.1 \xEF\xF0\xEE");
}

TEST(PackageInspector, RefusesWhatTheInstallerWouldRefuse) {
    QTemporaryDir dir;
    const std::string todo = "exit 0\n";
    struct Case {
        const char *what;
        packagekit::Entries entries; // empty: not an archive at all
        const char *reason;
    };
    const Case cases[] = {
        {"not an archive", {}, "is not an archive the installer unpacks"},
        {"an entry outside its folder",
         {{"mess.dat", MessDat("1", "1.0", "1.1")}, {"todo.bat", todo}, {"../evil", "x"}},
         "is not an archive the installer unpacks"},
        {"no control file", {{"todo.bat", todo}}, "has no mess.dat at its top level"},
        {"control file in a folder",
         {{"sub/mess.dat", MessDat("1", "1.0", "1.1")}, {"todo.bat", todo}},
         "has no mess.dat at its top level"},
        {"no script", {{"mess.dat", MessDat("1", "1.0", "1.1")}}, "has no todo.bat"},
        {"control file too large",
         {{"mess.dat", MessDat("1", "1.0", "1.1") + std::string(70000, ' ')}, {"todo.bat", todo}},
         "larger than 65536 bytes"},
        {"not XML", {{"mess.dat", "UpdateTime=1"}, {"todo.bat", todo}}, "is not a control file"},
        {"no UpdateTime",
         {{"mess.dat", "<update><UpdateFromVer>1</UpdateFromVer></update>"}, {"todo.bat", todo}},
         "is not a control file"},
        {"for neither program",
         {{"mess.dat", MessDat("3", "1.0", "1.1")}, {"todo.bat", todo}},
         "UpdateTime 3 lets neither program install"},
        {"no from version",
         {{"mess.dat", MessDat("1", "", "1.1")}, {"todo.bat", todo}},
         "gives no UpdateFromVer"},
        {"a line break in the new version",
         {{"mess.dat", MessDat("1", "1.0", "1.1\nExeName=evil")}, {"todo.bat", todo}},
         "UpdateToVer '1.1\nExeName=evil' holds a line break"},
        {"blanks around a version",
         {{"mess.dat", MessDat("1", " 1.0", "1.1")}, {"todo.bat", todo}},
         "blanks around the version"},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath("p.zip");
        QFile::remove(path);
        if (c.entries.empty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("PK\3\4 not really");
        } else {
            packagekit::WriteZip(path.toStdString(), c.entries);
        }
        try {
            InspectPackage(path);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const ServerError &error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos)
                << c.what << ": " << error.what();
        }
    }
}

} // namespace
