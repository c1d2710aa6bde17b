/*
 * Builds a fixed-size window around two read-only text boxes, one per month's log, and shows one
 * of them at a time. The constructor reads both files through MakeBox and ReadLog, so the text is
 * a snapshot and switching months touches no file. SwitchMonth flips m_showingThisMonth, and the
 * visible box, the title and the month button must agree with it. When the window closes, the
 * m_forget callback set by OpenOrRaiseIn runs, so that the next open command builds a new viewer.
 */
#include "LogViewer.h"

#include "SharedFonts.h"
#include "TimeFormats.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
constexpr int FileNameSize = 64;
// Far beyond any month of entries; a damaged huge file is shown only in part.
constexpr qint64 MaxLogBytes = 16 * 1024 * 1024;
} // namespace

LogViewer::LogViewer(QWidget* mainWindow, const Texts& texts)
    : PopupWindow(mainWindow, QSize(395, 300), QStringLiteral("lotsentry")), m_texts(texts) {
    // The menu colour of the system, not the scheme's.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    setPalette(palette);
    setAutoFillBackground(true);

    m_closeButton = new QPushButton(QStringLiteral("close"), this);
    m_closeButton->setGeometry(340, 275, 50, 20);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setToolTip(QStringLiteral("Close this window"));
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
    m_monthButton = new QPushButton(QStringLiteral("view last month"), this);
    m_monthButton->setGeometry(5, 275, 120, 20);
    m_monthButton->setObjectName(QStringLiteral("monthButton"));
    m_monthButton->setToolTip(QStringLiteral("Show last month's log"));
    connect(m_monthButton, &QPushButton::clicked, this, &LogViewer::SwitchMonth);

    // One buffer serves both names, because MakeBox has read the file before it returns. The last
    // argument picks the month: true for this one, false for the last.
    char name[FileNameSize] = {};
    MakeLogFileName("", m_texts.baseName, name, sizeof name, true);
    m_thisMonthBox = MakeBox(name);
    m_thisMonthBox->setObjectName(QStringLiteral("thisMonth"));
    MakeLogFileName("", m_texts.baseName, name, sizeof name, false);
    m_lastMonthBox = MakeBox(name);
    m_lastMonthBox->setObjectName(QStringLiteral("lastMonth"));
    m_lastMonthBox->hide();

    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setGeometry(81, 5, 250, 20);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setText(m_texts.thisMonthTitle);

    if (mainWindow != nullptr) {
        // An orphaned popup would keep the program running after its main window.
        connect(mainWindow, &QObject::destroyed, this, &QWidget::close);
    }
}

QPlainTextEdit* LogViewer::MakeBox(const char* fileName) {
    auto* box = new QPlainTextEdit(this);
    box->setGeometry(5, 30, 385, 235);
    box->setReadOnly(true);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setFont(SharedFonts::List());
    box->setPlainText(ReadLog(QString::fromLatin1(fileName)));
    box->document()->setModified(false);
    return box;
}

// Opened without text mode, so line ends are not translated, and Latin-1 turns one byte into one
// character whatever the byte is. A log beyond MaxLogBytes loses its end, not its beginning.
QString LogViewer::ReadLog(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromLatin1(file.read(MaxLogBytes));
}

// The title names the month on show, the button the month a click would bring.
void LogViewer::SwitchMonth() {
    if (m_showingThisMonth) {
        m_monthButton->setText(QStringLiteral("view this month"));
        m_monthButton->setToolTip(QStringLiteral("Show this month's log"));
        m_title->setText(m_texts.lastMonthTitle);
        m_showingThisMonth = false;
        m_thisMonthBox->hide();
        m_lastMonthBox->show();
    } else {
        m_monthButton->setText(QStringLiteral("view last month"));
        m_monthButton->setToolTip(QStringLiteral("Show last month's log"));
        m_title->setText(m_texts.thisMonthTitle);
        m_showingThisMonth = true;
        m_thisMonthBox->show();
        m_lastMonthBox->hide();
    }
    update();
}

void LogViewer::closeEvent(QCloseEvent* event) {
    // Must happen at closing, since the object lives on until its deferred deletion and an open
    // command in between would otherwise raise the closing window. The callback is empty for a
    // viewer not made by OpenOrRaiseIn.
    if (m_forget) {
        m_forget();
    }
    PopupWindow::closeEvent(event);
}

void LogViewer::paintEvent(QPaintEvent* event) {
    PopupWindow::paintEvent(event);
    QPainter painter(this);
    const QPalette& system = QApplication::palette();
    // 395 x 300 repeats the size given to PopupWindow in the constructor; change both together.
    FillRaisedBorder(painter, 395, 300, system.color(QPalette::Light), system.color(QPalette::Dark),
                     Qt::black);
}
