// For the whole app test program: a throw-away working directory, since the main
// window reads and writes ls.cfg and its logs in the working directory.
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

class WorkingDirectoryEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        m_dir = std::make_unique<QTemporaryDir>();
        m_oldDir = QDir::currentPath();
        QDir::setCurrent(m_dir->path());
    }
    void TearDown() override {
        QDir::setCurrent(m_oldDir);
        m_dir.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldDir;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new WorkingDirectoryEnvironment);

} // namespace
