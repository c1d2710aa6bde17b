#pragma once

#include "EnteredAccount.h"
#include "PopupWindow.h"
#include "ProgramIds.h"
#include "ProgramSettings.h"
#include "SchemeColors.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The settings window: user ID and password (handed to the main window with
// AccountEntered, which app/ connects to the check that applies them), the snipe offset
// and the options, which "keep" applies at once to the main window's settings. "scrap"
// changes nothing.
class TConfig final : public PopupWindow {
    Q_OBJECT
public:
    // Shows the given user ID and password.
    TConfig(QWidget* mainWindow, const WindowColors& colors, ProgramSettings& settings,
            const char* userId, const char* password);
    Q_DISABLE_COPY_MOVE(TConfig)

    // The main window's settings button: brings the open window to the front, or opens
    // one showing this user ID and password.
    static TConfig* OpenOrRaise(QWidget* mainWindow, const WindowColors& colors,
                                ProgramSettings& settings, const char* userId,
                                const char* password);

    // "5", "  42x", "-7": leading white space, a sign, digits, read from the first 9
    // characters; 0 when no digit follows. No range check.
    static int ReadSnipeOffset(const QString& text);

    void Keep();
    void Scrap();

signals:
    // "keep": the account as typed, for the main window's check.
    void AccountEntered(const EnteredAccount& account);

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Return or Enter that no focused button took: "keep", as a dialog's default button.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* MakeLabel(int x, int y, int width, const QString& text, bool optionFont);
    QLineEdit* MakeEdit(int x, int y, int width, const char* text);
    QCheckBox* MakeBox(int y, bool ticked);
    QCheckBox* MakeBox(int x, int y, bool ticked);

    QColor FaceColor;
    QColor LightColor;
    QColor ShadowColor;
    QColor DarkColor;
    QColor HeaderTextColor;
    ProgramSettings& m_settings;

    QPushButton* m_keep = nullptr;
    QPushButton* m_scrap = nullptr;
    QCheckBox* m_notifyBox = nullptr;
    QCheckBox* m_trackListingsBox = nullptr;
    QCheckBox* m_trackBidsBox = nullptr;
    QCheckBox* m_startupBox = nullptr;
    QCheckBox* m_deleteBox = nullptr;
    QCheckBox* m_desktopBox = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QLineEdit* m_userIdEdit = nullptr;
    QLineEdit* m_offsetEdit = nullptr;
    QList<QLabel*> m_labels;
};

// The open settings window, or none.
extern QPointer<TConfig> ActiveSettingsWindow;
