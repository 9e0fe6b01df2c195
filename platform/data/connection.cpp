/*
 * Runs a Firebird attachment through the client library's object API and turns the library's
 * status vectors into data::Error. Open builds the parameter block, attaches or creates the
 * database and settles the codec and the dialect; Close and the destructors undo that in reverse:
 * cursors, prepared statements, the explicit transaction, then the attachment. Engine calls go
 * through withStatus, so a failure reaches callers as an Error. Queries register themselves in the
 * lists of Private, which is how Commit, Rollback and Close reach the cursors they affect. The
 * attachment pointer is changed under cancelMutex, because CancelOperation may read it from
 * another thread.
 */
#include "platform/data/connection.h"

#include "platform/data/connection_p.h"
#include "platform/data/query.h"
#include "platform/data/quoting.h"
#include "platform/data/statement_p.h"
#include "platform/data/win1251_codec.h"

#include <QFile>
#include <QHash>
#include <QTextCodec>
#include <QtDebug>

#include <ibase.h>

#include <algorithm>
#include <mutex>
#include <utility>

namespace data {
namespace {

using namespace Firebird;

// Keys are upper-cased names and the pointers are not owned: setName adds and removes the entries.
// The map is built on first use, so a connection created during static initialisation finds it
// ready.
QHash<QString, Connection *> &registry()
{
    static QHash<QString, Connection *> connections;
    return connections;
}

QString statusText(const char *text, const QTextCodec *codec)
{
    return codec ? codec->toUnicode(text) : QString::fromUtf8(text);
}

} // namespace

// Reads the status vector twice: first argument by argument, for the engine codes and the parts of
// a raised exception, then through fb_interpret for the readable message lines.
Error engineError(const IStatus *status, const QTextCodec *codec)
{
    Error::EngineInfo info;
    const ISC_STATUS *vector = status->getErrors();
    info.sqlCode = isc_sqlcode(vector);
    // An SQLSTATE is five characters, and the sixth byte holds the terminator.
    char state[6] = {};
    fb_sqlstate(state, vector);
    info.sqlState = QString::fromLatin1(state);

    bool inException = false;
    std::vector<QString> exceptionStrings;
    // The vector is a run of kind and value pairs closed by isc_arg_end. The one exception is
    // isc_arg_cstring, which carries a length and then a pointer, so its case must take a third
    // element or every later pair would be read out of step.
    for (const ISC_STATUS *p = vector; *p != isc_arg_end;) {
        const ISC_STATUS kind = *p++;
        if (kind == isc_arg_end)
            break;
        const ISC_STATUS value = *p++;
        switch (kind) {
        case isc_arg_gds:
            info.engineCodes.push_back(static_cast<long>(value));
            // Numbers and strings belong to the exception only after isc_except. The stack trace
            // code ends that stretch, which keeps the trace text out of the exception's name and
            // message.
            if (value == isc_except)
                inException = true;
            else if (value == isc_stack_trace)
                inException = false;
            break;
        case isc_arg_number:
            // Only the first number after isc_except is kept. For example, isc_except followed by
            // the number 7 and two strings gives exception 7 with the strings as its name and
            // message.
            if (inException && info.exceptionNumber == 0)
                info.exceptionNumber = static_cast<int>(value);
            break;
        case isc_arg_string:
        case isc_arg_interpreted:
        case isc_arg_sql_state:
            if (inException)
                exceptionStrings.push_back(statusText(reinterpret_cast<const char *>(value), codec));
            break;
        case isc_arg_cstring: {
            const ISC_STATUS text = *p++;
            // This text comes with a length and need not end in a zero. Copying it into a
            // QByteArray adds the terminator that statusText relies on.
            if (inException)
                exceptionStrings.push_back(statusText(
                    QByteArray(reinterpret_cast<const char *>(text), static_cast<qsizetype>(value)).constData(),
                    codec));
            break;
        }
        default:
            break;
        }
    }
    if (info.exceptionNumber != 0) {
        // exception N, then its name, then its message (the raised text or the declared one)
        if (exceptionStrings.size() >= 2) {
            info.exceptionName = exceptionStrings[0];
            info.exceptionMessage = exceptionStrings[1];
        } else if (exceptionStrings.size() == 1) {
            info.exceptionMessage = exceptionStrings[0];
        }
    }
    // fb_interpret moves the pointer it is given on to the next message and returns 0 when none is
    // left, so it works on a separate pointer.
    const ISC_STATUS *walker = vector;
    char line[1024];
    while (fb_interpret(line, sizeof line, &walker) > 0)
        info.lines.push_back(statusText(line, codec));
    return Error(std::move(info));
}

// --- Private -------------------------------------------------------------

Connection::Private::~Private()
{
    // The order matters: cursors and statements live inside the transaction and the attachment, so
    // they are closed first, and the attachment goes last.
    closeCursors();
    rollbackQuietly(explicitTransaction);
    const std::lock_guard<std::mutex> lock(cancelMutex);
    if (attachment) {
        try {
            // A destructor must not throw, so a failed detach is only logged. A successful detach
            // also gives up the interface reference; after a failure the reference is still held
            // and has to be released by hand.
            withStatus(master, [&](ThrowStatusWrapper &st) { attachment->detach(&st); });
        } catch (const std::exception &e) {
            qWarning("data::Connection: detach failed: %s", e.what());
            attachment->release();
        }
        attachment = nullptr;
    }
}

void Connection::Private::checkConnected() const
{
    if (!attachment)
        throw Error(QStringLiteral("Нельзя выполнить эту операцию на закрытой базе данных"));
}

// Text goes out in the code page that Open chose, and decode is the reverse for text coming in.
// Both treat a null codec as UTF-8.
QByteArray Connection::Private::encode(const QString &text) const
{
    return codec ? codec->fromUnicode(text) : text.toUtf8();
}

QString Connection::Private::decode(const char *data, qsizetype size) const
{
    return codec ? codec->toUnicode(data, static_cast<int>(size)) : QString::fromUtf8(data, size);
}

ITransaction *Connection::Private::startTransaction(Kind kind)
{
    checkConnected();
    return withStatus(master, [&](ThrowStatusWrapper &st) {
        // Read committed with record versions reads the latest committed version of a row that
        // someone else is changing. No wait makes a conflicting write fail at once instead of
        // blocking.
        const unsigned char writeTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                          isc_tpb_nowait};
        const unsigned char readTpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                         isc_tpb_nowait};
        // Concurrency isolation keeps showing the database as it stood when the transaction
        // started, whatever others commit later.
        const unsigned char snapshotTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_nowait};
        switch (kind) {
        case Kind::Write:
            return attachment->startTransaction(&st, sizeof writeTpb, writeTpb);
        case Kind::Snapshot:
            return attachment->startTransaction(&st, sizeof snapshotTpb, snapshotTpb);
        case Kind::ReadOnly:
            break;
        }
        return attachment->startTransaction(&st, sizeof readTpb, readTpb);
    });
}

void Connection::Private::commit(ITransaction *&transaction)
{
    if (!transaction)
        return;
    // The pointer is cleared only after the engine has accepted the commit. If the commit throws,
    // the caller still holds the transaction and can roll it back.
    withStatus(master, [&](ThrowStatusWrapper &st) { transaction->commit(&st); });
    transaction = nullptr;
}

// Leaves the pointer null whether or not the engine managed the rollback, so the same transaction
// is never ended twice. A null transaction is accepted and ignored.
void Connection::Private::rollbackQuietly(ITransaction *&transaction) noexcept
{
    if (!transaction)
        return;
    try {
        withStatus(master, [&](ThrowStatusWrapper &st) { transaction->rollback(&st); });
    } catch (const std::exception &e) {
        qWarning("data::Connection: rollback failed: %s", e.what());
        transaction->release();
    }
    transaction = nullptr;
}

void Connection::Private::inTransaction(const std::function<void(ITransaction *)> &body)
{
    checkConnected();
    // Inside the explicit transaction a failing body rolls nothing back here: whoever started that
    // transaction decides how it ends.
    if (explicitTransaction) {
        body(explicitTransaction);
        return;
    }
    inOwnTransaction(body);
}

void Connection::Private::inOwnTransaction(const std::function<void(ITransaction *)> &body)
{
    checkConnected();
    ITransaction *own = startTransaction(Kind::Write);
    // The handler covers the commit as well as the body. A failed commit leaves own set, so it is
    // rolled back before the error goes on to the caller.
    try {
        body(own);
        commit(own);
    } catch (...) {
        rollbackQuietly(own);
        throw;
    }
}

void Connection::Private::addUser(TransactionUser *user)
{
    // A user is listed once, so finishUsers tells it only once that the transaction is ending.
    if (std::find(users.begin(), users.end(), user) == users.end())
        users.push_back(user);
}

void Connection::Private::removeUser(TransactionUser *user)
{
    std::erase(users, user);
}

void Connection::Private::closeCursors() noexcept
{
    // The loops run over copies, so a cursor or statement that takes itself off the list while
    // closing does not disturb the iteration. Cursors are closed before the statements.
    const std::vector<TransactionUser *> open = cursors;
    for (TransactionUser *cursor : open)
        cursor->connectionClosing();
    cursors.clear();
    users.clear();
    const std::vector<Statement *> prepared = statements;
    for (Statement *statement : prepared)
        statement->connectionClosing();
    statements.clear();
}

// Empties the list before calling the users, so a user that unregisters itself from
// transactionEnding finds nothing left to remove.
void Connection::Private::finishUsers()
{
    const std::vector<TransactionUser *> current = users;
    users.clear();
    for (TransactionUser *user : current)
        user->transactionEnding();
}

// --- Connection ----------------------------------------------------------

Connection::Connection(const QString &name, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>(*this))
{
    setName(name);
}

Connection::~Connection()
{
    setName(QString());
    d->closeCursors(); // while the queries can still reach this connection
    // reset() clears d before it runs the destructor of Private, so engine() is no longer usable
    // from there. The closeCursors call inside that destructor finds its lists already empty.
    d.reset();
}

Connection *Connection::find(const QString &name)
{
    return registry().value(name.toUpper(), nullptr);
}

QString Connection::name() const
{
    return d->name;
}

void Connection::setName(const QString &name)
{
    // A later connection may have registered under the same name and replaced this entry. If A and
    // B are both called MAIN, the registry holds B, and destroying A must leave it there.
    if (!d->name.isEmpty() && registry().value(d->name.toUpper()) == this)
        registry().remove(d->name.toUpper());
    d->name = name;
    if (!name.isEmpty())
        registry().insert(name.toUpper(), this);
}

ConnectionParams Connection::params() const
{
    return d->params;
}

void Connection::setParams(const ConnectionParams &params)
{
    if (Connected())
        throw Error(QStringLiteral("Нельзя изменить параметры открытого соединения"));
    d->params = params;
}

// Works by setting the create flag and running Open, which then creates the database instead of
// attaching to it. The flag is cleared on success and on failure, so that a later Open attaches.
// The dialect stays in the stored parameters.
void Connection::Create(int dialect, const QString &defaultCharset)
{
    if (d->attachment)
        throw Error(QStringLiteral("Соединение уже открыто"));
    // Checked before any field is changed, so a rejected character set leaves the parameters as
    // they were.
    const QString charset = checkedIdentifier(defaultCharset);
    d->params.dialect = dialect;
    d->create = true;
    d->createCharset = charset;
    try {
        Open();
    } catch (...) {
        d->create = false;
        throw;
    }
    d->create = false;
}

// Does nothing when already open. The codec is chosen before the parameter block is filled,
// because encode uses it for the user, password and role.
void Connection::Open()
{
    if (d->attachment)
        return;
    const ConnectionParams &p = d->params;
    const QString charset = p.charset.isEmpty() ? QStringLiteral("UTF8") : p.charset.toUpper();
    QTextCodec *codec = nullptr;
    if (charset == u"WIN1251") {
        codec = &Win1251Codec::instance();
    } else if (charset != u"UTF8" && charset != u"UNICODE_FSS") {
        // NONE means the engine converts nothing. ISO-8859-1 maps each byte to one character and
        // back, so such text survives the round trip unchanged.
        const QByteArray codecName = charset == u"NONE" ? QByteArray("ISO-8859-1") : charset.toLatin1();
        codec = QTextCodec::codecForName(codecName);
        if (!codec)
            throw Error(QStringLiteral("Неизвестная кодировка соединения: %1").arg(charset));
    }
    d->codec = codec;
    withStatus(d->master, [&](ThrowStatusWrapper &st) {
        IXpbBuilder *dpb = d->master->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        // The two small guard structs free the builder and the provider when the lambda ends, also
        // when an engine call throws halfway.
        struct DisposeDpb
        {
            IXpbBuilder *b;
            ~DisposeDpb() { b->dispose(); }
        } disposeDpb{dpb};
        if (!p.user.isEmpty())
            dpb->insertString(&st, isc_dpb_user_name, d->encode(p.user).constData());
        if (!p.password.isEmpty())
            dpb->insertString(&st, isc_dpb_password, d->encode(p.password).constData());
        if (!p.role.isEmpty())
            dpb->insertString(&st, isc_dpb_sql_role_name, d->encode(p.role).constData());
        dpb->insertString(&st, isc_dpb_lc_ctype, charset.toLatin1().constData());
        // Dialect 0 sends nothing, and the database's own dialect is adopted further down once it
        // is known.
        if (p.dialect > 0)
            dpb->insertInt(&st, isc_dpb_sql_dialect, p.dialect);
        IProvider *provider = d->master->getDispatcher();
        struct ReleaseProvider
        {
            IProvider *p;
            ~ReleaseProvider() { p->release(); }
        } releaseProvider{provider};
        const QByteArray path = QFile::encodeName(p.database);
        IAttachment *attached = nullptr;
        if (d->create) {
            dpb->insertInt(&st, isc_dpb_page_size, 8192);
            dpb->insertString(&st, isc_dpb_set_db_charset, d->createCharset.toLatin1().constData());
            attached = provider->createDatabase(&st, path.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        } else {
            attached = provider->attachDatabase(&st, path.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        }
        {
            // The lock covers only the assignment: a slow attach does not hold the mutex while it
            // runs.
            const std::lock_guard<std::mutex> lock(d->cancelMutex);
            d->attachment = attached;
        }

        const unsigned char items[] = {isc_info_db_sql_dialect, isc_info_end};
        unsigned char buffer[32] = {};
        d->attachment->getInfo(&st, sizeof items, items, sizeof buffer, buffer);
        // The reply is an item byte, a two-byte length and the value, low byte first. After the
        // item, the bytes 1, 0, 3 mean length 1 and dialect 3. If the reply does not start with
        // the item asked for, dialect 1 stands.
        d->databaseDialect = 1;
        if (buffer[0] == isc_info_db_sql_dialect) {
            const int length = isc_portable_integer(buffer + 1, 2);
            d->databaseDialect = isc_portable_integer(buffer + 3, static_cast<short>(length));
        }
        d->dialect = p.dialect > 0 ? p.dialect : d->databaseDialect;
    });
    emit connectedChanged(true);
}

void Connection::Close()
{
    if (!d->attachment)
        return;
    d->closeCursors();
    d->rollbackQuietly(d->explicitTransaction);
    {
        // Held through the detach, so CancelOperation cannot use the attachment while it goes
        // away. The pointer is cleared first: even when the detach fails the connection counts as
        // closed, listeners are told, and then the error is passed on.
        const std::lock_guard<std::mutex> lock(d->cancelMutex);
        IAttachment *attachment = d->attachment;
        d->attachment = nullptr;
        try {
            withStatus(d->master, [&](ThrowStatusWrapper &st) { attachment->detach(&st); });
        } catch (...) {
            attachment->release();
            emit connectedChanged(false);
            throw;
        }
    }
    emit connectedChanged(false);
}

void Connection::CancelOperation()
{
    const std::lock_guard<std::mutex> lock(d->cancelMutex);
    if (!d->attachment)
        return;
    try {
        withStatus(d->master, [&](ThrowStatusWrapper &st) { d->attachment->cancelOperation(&st, fb_cancel_raise); });
    } catch (const Error &) {
        // Nothing was running (or it ended meanwhile): there is nothing to stop.
    }
}

bool Connection::Connected() const
{
    return d->attachment != nullptr;
}
int Connection::dialect() const
{
    return d->dialect;
}
int Connection::databaseDialect() const
{
    return d->databaseDialect;
}

void Connection::StartTransaction()
{
    d->checkConnected();
    if (d->explicitTransaction)
        throw Error(QStringLiteral("Транзакция уже активна"));
    d->explicitTransaction = d->startTransaction(Private::Kind::Write);
}

void Connection::Commit()
{
    d->checkConnected();
    if (!d->explicitTransaction)
        throw Error(QStringLiteral("Транзакция не активна"));
    // Open cursors fetch their remaining rows while the transaction still exists, since its end
    // closes them in the engine. If the commit fails, the transaction stays active and can still
    // be rolled back.
    d->finishUsers();
    d->commit(d->explicitTransaction);
}

void Connection::Rollback()
{
    d->checkConnected();
    if (!d->explicitTransaction)
        throw Error(QStringLiteral("Транзакция не активна"));
    // However the rollback fails (the server gone), the transaction is over:
    // left marked active, it would refuse every later StartTransaction.
    try {
        d->finishUsers();
    } catch (...) {
        d->rollbackQuietly(d->explicitTransaction);
        throw;
    }
    // Cleared before the engine is asked, so InTransaction answers false whatever the rollback
    // does.
    ITransaction *transaction = std::exchange(d->explicitTransaction, nullptr);
    try {
        withStatus(d->master, [&](ThrowStatusWrapper &st) { transaction->rollback(&st); });
    } catch (...) {
        transaction->release();
        throw;
    }
}

bool Connection::InTransaction() const
{
    return d->explicitTransaction != nullptr;
}

int Connection::ExecSQL(const QString &sql)
{
    Query query(*this);
    // No parameter is bound here, so parameter checking is switched off before the text is set.
    query.setParamCheck(false);
    query.setSQL(sql);
    query.ExecSQL();
    return query.RowsAffected();
}

std::vector<ColumnInfo> Connection::tableColumns(const QString &table)
{
    std::vector<ColumnInfo> columns;
    Query query(*this);
    query.setSQL(QStringLiteral("select trim(rf.rdb$field_name), rf.rdb$field_position, rf.rdb$null_flag "
                                "from rdb$relation_fields rf where rf.rdb$relation_name = :NAME "
                                "order by rf.rdb$field_position"));
    // The system tables store unquoted names in upper case, hence the conversion. A null flag that
    // is null means the column accepts nulls; a flag of 1 gives nullable = false.
    query.ParamByName(QStringLiteral("NAME")).setAsString(table.trimmed().toUpper());
    query.Open();
    for (; !query.Eof(); query.Next())
        columns.push_back(
            ColumnInfo{query.Fields(0)->AsString(), query.Fields(1)->AsInteger(), query.Fields(2)->IsNull()});
    query.Close();
    if (!columns.empty())
        return columns;
    query.setSQL(QStringLiteral("select trim(pp.rdb$parameter_name), pp.rdb$parameter_number, pp.rdb$null_flag "
                                "from rdb$procedure_parameters pp where pp.rdb$procedure_name = :NAME "
                                "and pp.rdb$parameter_type = 1 order by pp.rdb$parameter_number"));
    query.ParamByName(QStringLiteral("NAME")).setAsString(table.trimmed().toUpper());
    query.Open();
    for (; !query.Eof(); query.Next())
        columns.push_back(
            ColumnInfo{query.Fields(0)->AsString(), query.Fields(1)->AsInteger(), query.Fields(2)->IsNull()});
    return columns;
}

// Goes from the PRIMARY KEY constraint to the index behind it and lists that index's segments. A
// table without a primary key gives an empty list.
QStringList Connection::primaryKey(const QString &table)
{
    QStringList columns;
    Query query(*this);
    query.setSQL(QStringLiteral("select trim(s.rdb$field_name) from rdb$relation_constraints c "
                                "join rdb$index_segments s on s.rdb$index_name = c.rdb$index_name "
                                "where c.rdb$relation_name = :NAME and c.rdb$constraint_type = 'PRIMARY KEY' "
                                "order by s.rdb$field_position"));
    query.ParamByName(QStringLiteral("NAME")).setAsString(table.trimmed().toUpper());
    query.Open();
    for (; !query.Eof(); query.Next())
        columns << query.Fields(0)->AsString();
    return columns;
}

namespace {

// A confirmation callback: a non-zero answer cancels the engine's shutdown.
// Other reasons (the process exiting, an explicit shutdown) go ahead.
int refuseSignalShutdown(const int reason, const int /*mask*/, void * /*arg*/)
{
    return reason == fb_shutrsn_signal ? 1 : 0;
}

} // namespace

void keepConnectionsOnTerminationSignals()
{
    static std::once_flag once;
    // The callback is registered once per process. A refusal by the engine is only logged, and
    // later calls do not try again.
    std::call_once(once, [] {
        ISC_STATUS_ARRAY status{};
        if (fb_shutdown_callback(status, refuseSignalShutdown, fb_shut_confirmation, nullptr) != 0)
            qWarning("the engine did not take the shutdown callback; a signal will end its connections");
    });
}

} // namespace data
