/*
 * Loads cost postings from a text file into a document, with a test run first. OpenFile keeps the
 * file's bytes, and reload parses them under the account mask and shows the lines kept.
 * TestMIClick sends the lines to a database check through TestCostPostings; only a run without
 * errors enables LoadMIClick, which inserts them by LoadCostPostingLines in one transaction.
 * m_testedMask ties the two steps together: a changed mask sends the user back to the test. Both
 * runs can append their results to a log beside the source file.
 */
#include "accounting/load_economy_form.h"

#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/param.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/rtl/date_parsing.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "shell/helpers/code_page_text.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "views/entry_points.h"
#include "views/view_form.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QVBoxLayout>

#include <stdexcept>

namespace accounting {

namespace {

const QString kLoadEconomyCaption = QStringLiteral("Загрузка проводок по затратам");

// One prepared check of a line; the date is bound as a date. A file names
// the same few postings over and over: without creation nothing the check
// reads changes during the run, so each distinct posting is asked once.
// With creation the first line makes what the later ones then find, so
// every line is asked.
class LoadEconomyCheck
{
public:
    LoadEconomyCheck(data::Connection &db, int cdClientSelf, const QDate &date, bool create)
        : m_query(db)
        , m_remember(!create)
    {
        m_query.setSQL(QStringLiteral(
            "select CDECONOMY, FLERROR, ERROR, CDSHOP, CDSHOP_TMP from CDECONOMY_CHECK_AND_CREATE(:DEBET_IN, "
            ":CREDIT_IN, :DEBETANALYTICAL_IN, :DATE_IN, :CDCLIENTSELF_IN, :flCreate)"));
        m_query.Prepare();
        // These three parameters stay the same for the whole run and are bound once; askDatabase
        // sets the other three for each line.
        m_query.ParamByName(QStringLiteral("CDCLIENTSELF_IN")).setAsInteger(cdClientSelf);
        m_query.ParamByName(QStringLiteral("DATE_IN")).setAsDate(rtl::toDate(date));
        m_query.ParamByName(QStringLiteral("flCreate")).setAsInteger(create ? 1 : 0);
    }

    struct Answer
    {
        int cdEconomy = 0;
        // True by default, so an answer that never came counts as an error and the posting is not
        // loaded.
        bool error = true;
        QString text;
        int cdShop = 0;
        QString shopText;
    };

    // Answers from memory when it may, from the database otherwise. Remembered answers last as
    // long as this object, that is, for one run.
    Answer ask(const CostPostingLine &line)
    {
        if (!m_remember)
            return askDatabase(line);
        // The separator keeps different postings apart: debit 20 with credit 1 and debit 2 with
        // credit 01 would otherwise both begin as "201".
        const QString key = line.debet + QLatin1Char('\n') + line.credit + QLatin1Char('\n') + line.debetAnalytical;
        const auto known = m_answers.constFind(key);
        if (known != m_answers.constEnd())
            return *known;
        const Answer a = askDatabase(line);
        m_answers.insert(key, a);
        return a;
    }

private:
    Answer askDatabase(const CostPostingLine &line)
    {
        // The query is still open if the last answer was empty, since that path returns early; it
        // is closed before new values are bound and it is run again.
        m_query.Close();
        m_query.ParamByName(QStringLiteral("DEBET_IN")).setAsString(line.debet);
        m_query.ParamByName(QStringLiteral("CREDIT_IN")).setAsString(line.credit);
        m_query.ParamByName(QStringLiteral("DEBETANALYTICAL_IN")).setAsString(line.debetAnalytical);
        m_query.Open();
        Answer a;
        if (m_query.IsEmpty()) {
            a.text = QStringLiteral("Нет ответа проверки");
            return a;
        }
        a.cdEconomy = m_query.FieldByName(QStringLiteral("CDECONOMY"))->AsInteger();
        a.error = m_query.FieldByName(QStringLiteral("FLERROR"))->AsInteger() != 0;
        a.text = m_query.FieldByName(QStringLiteral("ERROR"))->AsString().trimmed();
        a.cdShop = m_query.FieldByName(QStringLiteral("CDSHOP"))->AsInteger();
        a.shopText = m_query.FieldByName(QStringLiteral("CDSHOP_TMP"))->AsString().trimmed();
        m_query.Close();
        return a;
    }

    data::Query m_query;
    bool m_remember;
    QHash<QString, Answer> m_answers;
};

} // namespace

// Gives one result text per line, in the order of the lines. A line that already failed parsing is
// reported with its own error and not sent to the database. One error of either kind sets
// run.errors for the whole run but does not stop it, so the user sees all problems at once.
CostPostingRun TestCostPostings(data::Connection &db, const QList<CostPostingLine> &lines, int cdClientSelf,
                                const QDate &date, bool create)
{
    CostPostingRun run;
    data::Transaction transaction(db);
    LoadEconomyCheck check(db, cdClientSelf, date, create);
    for (const CostPostingLine &line : lines) {
        if (!line.error.isEmpty()) {
            run.results << line.text + QStringLiteral(" : ") + line.error;
            run.errors = true;
            continue;
        }
        const LoadEconomyCheck::Answer a = check.ask(line);
        run.results << line.text + QStringLiteral(" : ") + a.text;
        if (a.error)
            run.errors = true;
    }
    // The test run commits too: what the check wrote with flCreate = 1 stays in the database, even
    // if other lines were in error.
    transaction.commit();
    return run;
}

// Inserts the lines that pass the check into EconomyDocum, as one unit. Two kinds of bad line
// differ: one that could not be parsed or has no sum ends the load with nothing written, while one
// the check refuses is noted in the results and skipped.
CostPostingRun LoadCostPostingLines(data::Connection &db, const QList<CostPostingLine> &lines, int cdDocum,
                                    int cdClientSelf, const QDate &date)
{
    CostPostingRun run;
    const CostPostingLine *current = nullptr;
    // Builds the exception but does not throw it; the caller has to write throw. The line is named
    // only while current points to one.
    const auto abort = [&](const QString &why) {
        QString where;
        if (current)
            where = QStringLiteral("строка %1 «%2»: ").arg(current->number).arg(current->text);
        return std::runtime_error(
            (QStringLiteral("Загрузка прервана, ничего не записано: ") + where + why).toStdString());
    };
    data::Transaction transaction(db);
    try {
        // Each operation's postings are made as it is inserted, but the
        // document's balance, which every insert would otherwise recount
        // over all the postings so far, is recounted once after the last.
        db.ExecSQL(QStringLiteral(
            "execute block as begin rdb$set_context('USER_TRANSACTION', 'ECONOMY_SALDO_DEFER', '1'); end"));
        // The check runs with creation off, so it remembers its answers and asks once for each
        // distinct posting.
        LoadEconomyCheck check(db, cdClientSelf, date, false);
        data::Query insert(db);
        insert.setSQL(QStringLiteral("insert into EconomyDocum (CDDOCUM,CDECONOMY,COMMENT, PACK, SUMMA, cdClientUse) "
                                     "values (:CDDOCUM,:CDECONOMY,:COMMENT, :PACK,:SUMMA, :cdClientUse)"));
        insert.Prepare();
        insert.ParamByName(QStringLiteral("CDDOCUM")).setAsInteger(cdDocum);
        for (const CostPostingLine &line : lines) {
            current = &line;
            // Also guards the dereference of line.summa further down, which needs a value.
            if (!line.error.isEmpty() || !line.summa)
                throw abort(line.error);
            const LoadEconomyCheck::Answer a = check.ask(line);
            run.results << line.text + QLatin1Char(' ') + a.text;
            if (a.error) {
                // Passed over as the test run showed it; the load keeps the rest.
                run.errors = true;
                continue;
            }
            insert.ParamByName(QStringLiteral("CDECONOMY")).setAsInteger(a.cdEconomy);
            // Trimming removes the joining space when either part is empty: a code of 20 without a
            // shop text gives "20".
            insert.ParamByName(QStringLiteral("COMMENT"))
                .setAsString((line.code + QLatin1Char(' ') + a.shopText).trimmed());
            insert.ParamByName(QStringLiteral("PACK")).setAsString(line.pack);
            insert.ParamByName(QStringLiteral("SUMMA")).setAsFloat(*line.summa);
            insert.ParamByName(QStringLiteral("cdClientUse")).setAsInteger(a.cdShop);
            insert.ExecSQL();
            ++run.inserted;
        }
        // From here on a failure concerns the whole document, so the message must not blame the
        // last line.
        current = nullptr;
        // The flag is lifted before the recount, so that the rest of the transaction runs without
        // the deferral. After a failure nothing need be reset: a USER_TRANSACTION variable in
        // Firebird ends with its transaction.
        db.ExecSQL(QStringLiteral(
            "execute block as begin rdb$set_context('USER_TRANSACTION', 'ECONOMY_SALDO_DEFER', null); end"));
        data::Query recount(db);
        recount.setSQL(QStringLiteral("execute procedure ECONOMYDOCUMSALDO_RECALC_V2 (:cdDocum, 0)"));
        recount.ParamByName(QStringLiteral("cdDocum")).setAsInteger(cdDocum);
        recount.ExecSQL();
        // Commits only after the recount, so the operations and the document's balance become
        // visible together.
        transaction.commit();
    } catch (const std::runtime_error &e) {
        // Rolls back before anything else, which makes the message's "nothing written" true.
        transaction.rollback();
        const QString text = QString::fromStdString(e.what());
        // An error made by abort already carries this beginning and the line, and goes on as it
        // is; wrapping it again would double the text. Changing the wording in abort means
        // changing it here too.
        if (text.startsWith(QStringLiteral("Загрузка прервана")))
            throw;
        throw abort(text);
    }
    return run;
}

// The document, firm and date are fixed for the life of the dialog; the file and the mask can
// change between runs.
TLoadEconomyF::TLoadEconomyF(int cdDocum, int cdClientSelf, const QDate &date, QWidget *parent)
    : QDialog(parent)
    , m_cdDocum(cdDocum)
    , m_cdClientSelf(cdClientSelf)
    , m_date(date)
{
    setObjectName(QStringLiteral("LoadEconomyF"));
    setWindowTitle(kLoadEconomyCaption);
    setMinimumSize(640, 480);
    auto *layout = new QVBoxLayout(this);
    auto *menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("MainMenu"));
    QMenu *fileMenu = menu->addMenu(QStringLiteral("Файл"));
    fileMenu->setObjectName(QStringLiteral("FileMI"));
    OpenMI = fileMenu->addAction(QStringLiteral("Открыть..."));
    OpenMI->setObjectName(QStringLiteral("OpenMI"));
    ProtocolMI = fileMenu->addAction(QStringLiteral("Создавать протокол"));
    ProtocolMI->setObjectName(QStringLiteral("ProtocolMI"));
    ProtocolMI->setCheckable(true);
    ProtocolMI->setChecked(true);
    TestMI = menu->addAction(QStringLiteral("Тест"));
    TestMI->setObjectName(QStringLiteral("TestMI"));
    LoadMI = menu->addAction(QStringLiteral("Загрузка"));
    LoadMI->setObjectName(QStringLiteral("LoadMI"));
    layout->setMenuBar(menu);

    auto *head = new QGridLayout;
    auto *fileLabel = new QLabel(QStringLiteral("из файла"), this);
    FileNameEdit = new QLineEdit(this);
    FileNameEdit->setObjectName(QStringLiteral("FileNameEdit"));
    FileNameEdit->setReadOnly(true);
    FileNameEdit->setMinimumWidth(260);
    fileLabel->setBuddy(FileNameEdit);
    auto *maskLabel = new QLabel(QStringLiteral("Счет"), this);
    MaskEdit = new QLineEdit(this);
    MaskEdit->setObjectName(QStringLiteral("MaskEdit"));
    // Nine positions, each a digit or left blank. A blank is shown as "_", which maskText relies
    // on when it reads the edit.
    MaskEdit->setInputMask(QStringLiteral("999999999;_"));
    MaskEdit->installEventFilter(this);
    maskLabel->setBuddy(MaskEdit);
    CreateCB = new QCheckBox(QStringLiteral("создавать счета и аналитику"), this);
    CreateCB->setObjectName(QStringLiteral("CreateCB"));
    head->addWidget(fileLabel, 0, 0);
    head->addWidget(FileNameEdit, 0, 1);
    head->addWidget(maskLabel, 0, 2);
    head->addWidget(MaskEdit, 0, 3);
    head->addWidget(CreateCB, 0, 4);
    head->setColumnStretch(1, 1);
    layout->addLayout(head);

    auto *split = new QSplitter(Qt::Vertical, this);
    // Each memo is created as a child of the splitter, which stacks them in order of creation:
    // source above, results below. Without wrapping, and in a fixed-width font, the columns of the
    // file stay aligned.
    const auto memo = [split](const char *name) {
        auto *m = new QPlainTextEdit(split);
        m->setObjectName(QLatin1String(name));
        m->setReadOnly(true);
        m->setLineWrapMode(QPlainTextEdit::NoWrap);
        QFont mono(QStringLiteral("Monospace"));
        mono.setStyleHint(QFont::TypeWriter);
        m->setFont(mono);
        return m;
    };
    SourceMemo = memo("SourceMemo");
    ResultMemo = memo("ResultMemo");
    layout->addWidget(split, 1);
    resize(800, 560);

    // Nothing can be tested before a file is read. reload enables the test when there are lines,
    // and a test without errors enables the load.
    TestMI->setEnabled(false);
    LoadMI->setEnabled(false);
    connect(OpenMI, &QAction::triggered, this, [this] { ui::guarded([this] { OpenMIClick(); }, this); });
    connect(TestMI, &QAction::triggered, this, [this] { ui::guarded([this] { TestMIClick(); }, this); });
    connect(LoadMI, &QAction::triggered, this, [this] { ui::guarded([this] { LoadMIClick(); }, this); });
    connect(MaskEdit, &QLineEdit::editingFinished, this, [this] { ui::guarded([this] { MaskEditExit(); }, this); });
}

TLoadEconomyF::~TLoadEconomyF()
{
    // MaskEdit is a child widget, destroyed later by the base class, when this part of the object
    // no longer exists to filter its events.
    MaskEdit->removeEventFilter(this);
}

bool TLoadEconomyF::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == MaskEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter applies the mask here rather than closing the dialog.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ui::guarded([this] { MaskEditExit(); }, this);
            // Reporting the key as handled keeps it from the edit and from the dialog.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Takes the displayed text because text() leaves the blanks out and so loses positions:
// "2_1______" would become "21". Here it becomes "2 1" followed by six spaces, still nine
// characters long.
QString TLoadEconomyF::maskText() const
{
    // The edit shows unfilled positions as "_": they take any character.
    QString mask = MaskEdit->displayText();
    mask.replace(QLatin1Char('_'), QLatin1Char(' '));
    return mask;
}

bool TLoadEconomyF::OpenMIClick()
{
    ui::FileRequest request;
    request.caption = QStringLiteral("Открыть");
    request.filter = QStringLiteral("txt (*.txt)");
    request.defaultSuffix = QStringLiteral("txt");
    // A second file is looked for in the folder of the first.
    if (!m_fileName.isEmpty())
        request.folder = QFileInfo(m_fileName).absolutePath();
    const std::optional<QString> path = ui::DialogService::instance().AskFile(request);
    if (!path)
        return false;
    return OpenFile(*path);
}

// Checks everything before it changes anything: when a file is too large or cannot be read, the
// one opened before stays in place with its lines and results.
bool TLoadEconomyF::OpenFile(const QString &path)
{
    ui::DialogService &dialogs = ui::DialogService::instance();
    const QFileInfo info(path);
    if (info.size() > CostPostingFile::kMaxBytes) {
        dialogs.ErrorBox(QStringLiteral("Файл %1 больше 16 МБ: это не файл проводок").arg(path));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        dialogs.ErrorBox(QStringLiteral("Не удалось прочитать файл %1: %2").arg(path, file.errorString()));
        return false;
    }
    // Reads one byte past the limit on purpose: a file of exactly kMaxBytes passes, while a longer
    // one shows itself even if it grew after its size was asked.
    QByteArray bytes = file.read(CostPostingFile::kMaxBytes + 1);
    if (bytes.size() > CostPostingFile::kMaxBytes) {
        dialogs.ErrorBox(QStringLiteral("Файл %1 больше 16 МБ: это не файл проводок").arg(path));
        return false;
    }
    m_fileName = info.absoluteFilePath();
    // The bytes are kept so that reload can apply another mask without reading the disk again; a
    // change of the file on disk is not seen until it is opened anew.
    m_bytes = std::move(bytes);
    FileNameEdit->setText(m_fileName);
    reload();
    return true;
}

// Without a file there is nothing to filter yet; the mask is read when one is opened.
void TLoadEconomyF::MaskEditExit()
{
    if (m_fileName.isEmpty())
        return;
    reload();
}

// Rebuilds the lines from the kept bytes and the current mask. Earlier results no longer describe
// these lines, so they are cleared, the load is disabled and the tested mask is forgotten: a new
// test has to come first.
void TLoadEconomyF::reload()
{
    SourceMemo->clear();
    ResultMemo->clear();
    m_file.setBytes(m_bytes);
    m_file.setMask(maskText());
    SourceMemo->setPlainText(m_file.texts().join(QLatin1Char('\n')));
    TestMI->setEnabled(!m_file.lines().isEmpty());
    LoadMI->setEnabled(false);
    m_testedMask.clear();
}

// Locks the dialog during a run. The test and load actions are disabled here but not enabled
// again, since whether they may return depends on the lines and on the outcome of the run; the
// callers decide that afterwards.
void TLoadEconomyF::setBusy(bool busy)
{
    for (QWidget *w : {static_cast<QWidget *>(FileNameEdit), static_cast<QWidget *>(MaskEdit),
                       static_cast<QWidget *>(CreateCB), static_cast<QWidget *>(SourceMemo)})
        w->setEnabled(!busy);
    OpenMI->setEnabled(!busy);
    ProtocolMI->setEnabled(!busy);
    if (busy) {
        TestMI->setEnabled(false);
        LoadMI->setEnabled(false);
    }
}

// Returns true only for a test without errors.
bool TLoadEconomyF::TestMIClick()
{
    if (!shell::DrugDataModule)
        return false;
    ui::DialogService &dialogs = ui::DialogService::instance();
    const QString mask = maskText();
    // The mask may have been typed without leaving its edit: the lines
    // tested are those it keeps.
    if (mask != m_file.mask())
        reload();
    setBusy(true);
    ResultMemo->clear();
    dialogs.ShowWait(QStringLiteral("Загрузка"));
    CostPostingRun run;
    try {
        run = TestCostPostings(shell::DrugDataModule->MainBase(), m_file.lines(), m_cdClientSelf, m_date,
                               CreateCB->isChecked());
    } catch (...) {
        // Whatever went wrong, the wait window is closed and the controls are unlocked before the
        // exception goes on. The load stays disabled, as setBusy left it.
        dialogs.HideWait();
        setBusy(false);
        TestMI->setEnabled(!m_file.lines().isEmpty());
        throw;
    }
    // The memo must be filled before writeProtocol, which takes the results from it.
    ResultMemo->setPlainText(run.results.join(QLatin1Char('\n')));
    setBusy(false);
    TestMI->setEnabled(!m_file.lines().isEmpty());
    if (ProtocolMI->isChecked())
        writeProtocol(QStringLiteral("Тест - маска: [") + MaskEdit->displayText() + QStringLiteral("] - "));
    // The mask is remembered together with the permission to load, so LoadMIClick can tell whether
    // the lines on screen are still the tested ones.
    LoadMI->setEnabled(!run.errors);
    m_testedMask = run.errors ? QString() : m_file.mask();
    dialogs.HideWait();
    return !run.errors;
}

bool TLoadEconomyF::LoadMIClick()
{
    // The action's state is checked here as well, so calling the method directly cannot bypass the
    // test.
    if (!shell::DrugDataModule || !LoadMI->isEnabled())
        return false;
    ui::DialogService &dialogs = ui::DialogService::instance();
    // Only what the clean test run saw is loaded.
    if (maskText() != m_testedMask) {
        // Shows the lines for the new mask and disables the load through reload, so the next step
        // can only be a test.
        reload();
        dialogs.InfoBox(QStringLiteral("Маска изменилась: сначала выполните тест"));
        return false;
    }
    if (dialogs.MessageBox(QStringLiteral("Подтверждение операции"), QStringLiteral("Загружаем проводки из файла?"),
                           ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No})
        != ui::Button::Yes)
        return false;
    setBusy(true);
    ResultMemo->clear();
    // The load itself does not create accounts; with the box cleared, a later test does not either
    // unless the user ticks it again.
    CreateCB->setChecked(false);
    dialogs.ShowWait(QStringLiteral("Загрузка"));
    CostPostingRun run;
    try {
        run =
            LoadCostPostingLines(shell::DrugDataModule->MainBase(), m_file.lines(), m_cdDocum, m_cdClientSelf, m_date);
    } catch (const std::exception &e) {
        // Unlike the test, the load reports its error here and returns false. The text stays in
        // the result memo after the message box is closed, and the load remains disabled until
        // another test succeeds.
        dialogs.HideWait();
        setBusy(false);
        TestMI->setEnabled(!m_file.lines().isEmpty());
        ResultMemo->setPlainText(QString::fromStdString(e.what()));
        dialogs.ErrorBox(QString::fromStdString(e.what()));
        return false;
    }
    ResultMemo->setPlainText(run.results.join(QLatin1Char('\n')));
    setBusy(false);
    // The protocol follows the commit: a failed write is reported, the
    // operations stay.
    if (ProtocolMI->isChecked())
        writeProtocol(QStringLiteral("Загрузка - маска: [") + MaskEdit->displayText() + QStringLiteral("] - "));
    dialogs.HideWait();
    // Another run needs the file opened again.
    TestMI->setEnabled(false);
    // A second click would insert the same operations again.
    LoadMI->setEnabled(false);
    m_testedMask.clear();
    // The document's operations window shows what the load added.
    if (run.inserted > 0)
        shell::BroadcastToViewForms(ui::WM_VIEWNOTIFY, views::kNotifySaved, ui::windowPayload(this));
    return true;
}

// Puts the log beside the source file. The name is cut at the first dot, not the last:
// "costs.may.txt" gives "costs_.log", so files that share the part before it also share a log.
// Empty when no file is open.
QString TLoadEconomyF::LogFileName() const
{
    if (m_fileName.isEmpty())
        return QString();
    const QFileInfo info(m_fileName);
    const QString name = info.fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return QDir(info.absolutePath()).filePath((dot >= 0 ? name.left(dot) : name) + QStringLiteral("_.log"));
}

// Adds one block per run: a heading with the title and the time, then the results as the memo
// shows them.
void TLoadEconomyF::writeProtocol(const QString &title)
{
    const QString path = LogFileName();
    if (path.isEmpty())
        return;
    QString text = QStringLiteral("*** - ") + title + QLatin1Char(' ')
                   + rtl::dateTimeToStr(rtl::toDateTime(QDateTime::currentDateTime())) + QStringLiteral(" - ***\r\n");
    // The memo separates lines by a bare line feed; the log is written with CR LF, like its
    // heading, and in the Windows-1251 code page.
    const QString results = ResultMemo->toPlainText();
    if (!results.isEmpty())
        text += results.split(QLatin1Char('\n')).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    QFile file(path);
    // Append keeps the blocks of earlier runs, where WriteOnly alone would empty the file. The
    // flush brings out a write error, such as a full disk, while it can still be reported; a
    // failure shows a message and does not stop the caller.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(shell::toWin1251(text)) < 0
        || !file.flush()) {
        ui::DialogService::instance().ErrorBox(
            QStringLiteral("Не удалось записать протокол %1: %2").arg(path, file.errorString()));
    }
}

// The date arrives as text and is parsed before the dialog is built; a wrong one gives a message
// and Rejected, the same result as closing the dialog by Cancel.
int ShowLoadEconomy(int cdDocum, int cdClientSelf, const QString &DateText)
{
    const std::optional<double> day = rtl::tryStrToDate(DateText);
    if (!day) {
        ui::DialogService::instance().ErrorBox(QStringLiteral("Неверная дата: «%1»").arg(DateText));
        return QDialog::Rejected;
    }
    TLoadEconomyF form(cdDocum, cdClientSelf, rtl::dateOf(*day));
    return form.exec();
}

void RegisterLoadEconomy()
{
    // Arguments by position: document, firm, date text. A missing number becomes 0.
    views::TEntryPoints::instance().RegisterCall(QStringLiteral("ShowLoadEconomy"), [](const QVariantList &args) {
        return QVariant(ShowLoadEconomy(args.value(0).toInt(), args.value(1).toInt(), args.value(2).toString()));
    });
}

} // namespace accounting
