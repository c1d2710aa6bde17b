// --db FILE in a folder that does not exist yet: the site makes it, private to the user,
// and opens its state there.
#include "DbFolder.h"
#include "SiteApp.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class DbFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folders;
        // leftovers under the same name are cleared before use.
        root = fs::temp_directory_path() / ("lotsentry-db-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directory(root);
        fs::permissions(root, fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(root); }

    static mode_t Mode(const fs::path& path) {
        struct stat info {};
        // A failed stat is only recorded, not fatal; info starts zeroed, so the mode returned is
        // then 0.
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        // The mask keeps the permission bits together with set-user-ID, set-group-ID and sticky,
        // so an unexpected special bit fails the comparison too.
        return info.st_mode & 07777;
    }

    fs::path root;
};

TEST_F(DbFolderTest, MissingFoldersAreMadePrivateAndTheStateOpensThere) {
    const fs::path db = root / "share" / "lotsentry" / "site.db";
    SiteOptions options;
    options.port = 0;
    options.quiet = true;
    options.activity = false;
    options.seed = "demo";
    options.db = db.string();
    {
        SiteApp app(options);
        std::ostringstream out;
        app.Start(out);
        app.Stop();
    }
    EXPECT_TRUE(fs::is_regular_file(db));
    EXPECT_EQ(Mode(root / "share"), 0700u);
    EXPECT_EQ(Mode(root / "share" / "lotsentry"), 0700u);
}

TEST_F(DbFolderTest, ExistingFoldersKeepTheirModes) {
    fs::create_directory(root / "shared");
    // Setting the mode explicitly makes it 0750 whatever the umask is, and different from the 0700
    // of a newly made folder.
    fs::permissions(root / "shared",
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    const std::string db = (root / "shared" / "new" / "site.db").string();
    EXPECT_EQ(WithParentFolder(db), db);
    EXPECT_EQ(Mode(root / "shared"), 0750u);
    EXPECT_EQ(Mode(root / "shared" / "new"), 0700u);
    // In the working folder and in memory there is nothing to make.
    EXPECT_EQ(WithParentFolder("site.db"), "site.db");
    EXPECT_EQ(WithParentFolder(""), "");
}

TEST_F(DbFolderTest, AFileInTheWayIsReportedByName) {
    // The temporary stream is closed at the end of this statement, so the file exists before the
    // call below.
    std::ofstream(root / "plain").put('x');
    try {
        // No folder can be made beneath a regular file, so the attempt has to fail at "plain".
        WithParentFolder((root / "plain" / "deeper" / "site.db").string());
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find((root / "plain").string()), std::string::npos)
            << e.what();
    }
}

} // namespace
