/*
 * Listens to a magnetic card reader on a serial port and passes the received bytes to the handler
 * the document card has set. The constructor attaches its callbacks before it starts the port, and
 * the destructor detaches the receiving one before it stops the port. Failures to open or close
 * end in the log instead of an exception. Registration makes the views create their reader from
 * here.
 */
#include "documents/discount_card_dm.h"

#include "documents/comm32.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/log_file.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"

#include <QCoreApplication>
#include <QTimer>

namespace documents {

namespace {

// Without DBIni the fallback is used, as it is for the numbers below.
QString readerSetting(const char *key, const QString &fallback)
{
    return shell::DBIni ? shell::DBIni->ReadString(QStringLiteral("DiscountCardReader"), QLatin1String(key), fallback)
                        : fallback;
}

int readerNumber(const char *key, int fallback)
{
    return shell::DBIni ? shell::DBIni->ReadInteger(QStringLiteral("DiscountCardReader"), QLatin1String(key), fallback)
                        : fallback;
}

// Runs from the destructor and from the port's error callback, so a log that cannot be written
// must not throw there; the text goes to qWarning instead.
void logQuietly(const QString &text)
{
    try {
        shell::WriteLog(text);
    } catch (const std::exception &e) {
        qWarning("TDiscountCardDM: %s (%s)", qPrintable(text), e.what());
    }
}

} // namespace

TDiscountCardDM::TDiscountCardDM()
    : m_comm(std::make_unique<TComm32>())
{
    m_comm->BaudRate = 19200;
    m_comm->Bits = 8;
    m_comm->StopBits = 1;
    m_comm->CommPort = QStringLiteral("COM1");
    m_comm->ReadInterval = 25;
    m_comm->OnReceiveData = [this](QObject *, const QByteArray &bytes) {
        // The card's handling may free this module (a message box whose
        // closing deactivates the card): the module lives until it returns,
        // and the handler called is a copy of the one set.
        const views::DiscountCardDeliveryScope delivering;
        const ReceiveHandler handler = m_handler;
        if (handler)
            handler(bytes);
    };
    m_comm->OnCommError = [](QObject *, const QString &text) { logQuietly(text); };
    m_enabled =
        shell::DBIni && shell::DBIni->ReadBool(QStringLiteral("DiscountCardReader"), QStringLiteral("Enabled"), false);
    // A reader that is off keeps its callbacks and defaults, but its port is never started here.
    if (!m_enabled)
        return;
    m_comm->BaudRate = readerNumber("BaudRate", 19200);
    m_comm->Bits = readerNumber("Bits", 8);
    m_comm->CommPort = readerSetting("CommPort", QStringLiteral("COM1"));
    m_comm->setCommsLogFileName(shell::userStateFolder() + QStringLiteral("/ComLog.txt"));
    m_comm->StopBits = readerNumber("StopBits", 1);
    try {
        m_comm->StartComm();
    } catch (const std::exception &e) {
        // A missing or busy port leaves the reader silent.
        logQuietly(QStringLiteral("Считыватель магнитных карт не подключен (%1): %2")
                       .arg(m_comm->CommPort, QString::fromUtf8(e.what())));
    }
}

TDiscountCardDM::~TDiscountCardDM()
{
    m_handler = {};
    m_comm->OnReceiveData = nullptr;
    // m_enabled tells only that the settings ask for the reader, so StopComm is called even when
    // StartComm has failed.
    if (!m_enabled)
        return;
    bool stopped = true;
    try {
        // A false result and an exception count alike as a port that did not close.
        stopped = m_comm->StopComm();
    } catch (const std::exception &e) {
        logQuietly(QString::fromUtf8(e.what()));
        stopped = false;
    }
    if (stopped)
        return;
    logQuietly(QStringLiteral("Считыватель магнитных карт не отключился"));
    // Not inside the deactivation that freed the module.
    if (QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), [] { shell::ErrorBox(StopFailedText()); });
}

QString TDiscountCardDM::StopFailedText()
{
    return QStringLiteral("Ошибка! Не удаётся отключиться от считывателя магнитных карт.\nОбратитесь к разработчикам");
}

void TDiscountCardDM::SetOnReceiveData(ReceiveHandler handler)
{
    m_handler = std::move(handler);
}

void RegisterDiscountCardReader()
{
    // Each call of the maker builds a new module, which reads the settings again.
    views::SetDiscountCardDMMaker([] { return std::make_unique<TDiscountCardDM>(); });
}

} // namespace documents
