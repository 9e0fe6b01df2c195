/*
 * Opens a Firebird attachment and runs single statements on it with text parameters. The
 * constructor builds the parameter block, attaches and settles the dialect; selectValue and
 * execute both go through run, which wraps Private::runIn in a transaction and turns the engine's
 * FbException into FbError. runIn itself lets FbException through, so that a caller with its own
 * transaction can decide what becomes of it. The calls share the status object of Private, except
 * in rollbackQuietly.
 */
#include "updater/executor/fb_attachment.h"

#include "core/engine_ref.h"
#include "updater/executor/fb_attachment_p.h"

#include <algorithm>
#include <cstring>

namespace updater {

using namespace Firebird;

namespace {

// Parameters and the one result column travel as VARCHAR of this size.
constexpr unsigned TextSize = 32000;

// A message of count nullable VARCHAR columns and a zeroed buffer to hold it. metadata owns the
// description, meta is only a shortcut to it; the buffer length comes from the engine because it
// includes null indicators and alignment.
struct TextMessage
{
    core::EngineRef<IMessageMetadata> metadata;
    IMessageMetadata *meta = nullptr;
    std::vector<unsigned char> buffer;

    TextMessage(ThrowStatusWrapper &st, IMaster *master, unsigned count, unsigned size = TextSize)
    {
        const core::EngineRef<IMetadataBuilder> builder(master->getMetadataBuilder(&st, count));
        for (unsigned i = 0; i < count; ++i) {
            // Adding 1 to an SQL type marks it nullable.
            builder->setType(&st, i, SQL_VARYING + 1);
            builder->setLength(&st, i, size);
        }
        metadata.reset(builder->getMetadata(&st));
        meta = metadata.get();
        buffer.assign(meta->getMessageLength(&st), 0);
    }
};

int databaseDialect(ThrowStatusWrapper &st, IAttachment *attachment)
{
    const unsigned char items[] = {isc_info_db_sql_dialect, isc_info_end};
    unsigned char result[32] = {};
    attachment->getInfo(&st, sizeof items, items, sizeof result, result);
    // The answer is an item code, a two-byte length with the low byte first, then the value:
    // length bytes 1, 0 and a following 3 mean dialect 3.
    if (result[0] == isc_info_db_sql_dialect) {
        const int length = result[1] | (result[2] << 8);
        if (length == 1)
            return result[3];
    }
    return 1; // databases older than dialects answer nothing: they are dialect 1
}

} // namespace

std::string statusText(IStatus *status)
{
    char buffer[4096];
    fb_get_master_interface()->getUtilInterface()->formatStatus(buffer, sizeof buffer, status);
    return buffer;
}

FbAttachment::Private::~Private()
{
    // Also runs when the constructor of FbAttachment throws, with attachment still null if
    // attaching failed. st writes to status, so status goes last.
    ThrowStatusWrapper st(status);
    core::detachOrRelease(attachment, st);
    status->dispose();
}

void FbAttachment::Private::rollbackQuietly(ITransaction *transaction) noexcept
{
    if (!transaction)
        return;
    // A separate status keeps the shared one unchanged by this rollback.
    IStatus *quiet = master->getStatus();
    ThrowStatusWrapper st(quiet);
    try {
        transaction->rollback(&st);
    } catch (...) {
        // A successful rollback releases the transaction object itself; after a failed one the
        // reference is still ours to drop.
        transaction->release();
    }
    quiet->dispose();
}

std::optional<std::string> FbAttachment::Private::runIn(ITransaction *tra, const std::string &sql,
                                                        const std::vector<std::string> &params, bool wantValue)
{
    ThrowStatusWrapper st(status);
    // Length 0 tells the engine that the SQL text is null-terminated.
    IStatement *stmt = attachment->prepare(&st, tra, 0, sql.c_str(), static_cast<unsigned>(dialect),
                                           IStatement::PREPARE_PREFETCH_METADATA);
    std::optional<std::string> value;
    try {
        TextMessage in(st, master, static_cast<unsigned>(params.size()));
        for (unsigned i = 0; i < params.size(); ++i) {
            unsigned char *field = in.buffer.data() + in.meta->getOffset(&st, i);
            // A VARCHAR field is a two-byte length followed by the bytes. Text over TextSize bytes
            // is cut, so the copy stays inside the field.
            const auto length = static_cast<unsigned short>(std::min<std::size_t>(params[i].size(), TextSize));
            std::memcpy(field, &length, sizeof length);
            std::memcpy(field + sizeof length, params[i].data(), length);
            std::memset(in.buffer.data() + in.meta->getNullOffset(&st, i), 0, sizeof(short));
        }
        // A statement without parameters gets no input message at all.
        IMessageMetadata *inMeta = params.empty() ? nullptr : in.meta;
        void *inBuffer = params.empty() ? nullptr : in.buffer.data();
        if (wantValue && (stmt->getFlags(&st) & IStatement::FLAG_HAS_CURSOR)) {
            IMessageMetadata *described = stmt->getOutputMetadata(&st);
            const unsigned count = described->getCount(&st);
            described->release();
            // Describing each column as VARCHAR makes the engine convert it to text, whatever its
            // own type; only the first is read.
            TextMessage out(st, master, count);
            IResultSet *cursor = stmt->openCursor(&st, tra, inMeta, inBuffer, out.meta, 0);
            if (count > 0 && cursor->fetchNext(&st, out.buffer.data()) == IStatus::RESULT_OK) {
                short isNull = 0;
                std::memcpy(&isNull, out.buffer.data() + out.meta->getNullOffset(&st, 0), sizeof isNull);
                if (!isNull) {
                    const unsigned char *field = out.buffer.data() + out.meta->getOffset(&st, 0);
                    unsigned short length = 0;
                    std::memcpy(&length, field, sizeof length);
                    value.emplace(reinterpret_cast<const char *>(field + sizeof length), length);
                }
            }
            cursor->close(&st);
        } else {
            stmt->execute(&st, tra, inMeta, inBuffer, nullptr, nullptr);
        }
    } catch (...) {
        // Only for the failure path: a successful free below gives up the reference itself.
        stmt->release();
        throw;
    }
    stmt->free(&st);
    return value;
}

FbAttachment::FbAttachment(const ConnectParams &params)
    : d(std::make_unique<Private>())
{
    ThrowStatusWrapper st(d->status);
    try {
        IXpbBuilder *dpb = d->master->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        IProvider *provider = d->master->getDispatcher();
        try {
            if (!params.user.empty())
                dpb->insertString(&st, isc_dpb_user_name, params.user.c_str());
            if (!params.password.empty())
                dpb->insertString(&st, isc_dpb_password, params.password.c_str());
            if (!params.charset.empty())
                dpb->insertString(&st, isc_dpb_lc_ctype, params.charset.c_str());
            if (params.dialect > 0)
                dpb->insertInt(&st, isc_dpb_sql_dialect, params.dialect);
            // The block's buffer belongs to dpb, so dpb is disposed of only after attaching.
            d->attachment =
                provider->attachDatabase(&st, params.database.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        } catch (...) {
            provider->release();
            dpb->dispose();
            throw;
        }
        provider->release();
        dpb->dispose();
        d->charset = params.charset;
        d->dialect = params.dialect > 0 ? params.dialect : databaseDialect(st, d->attachment);
    } catch (const FbException &e) {
        throw FbError(statusText(e.getStatus()));
    }
}

FbAttachment::~FbAttachment() = default;

int FbAttachment::dialect() const
{
    return d->dialect;
}

namespace {

std::optional<std::string> run(FbAttachment::Private &d, const std::string &sql, const std::vector<std::string> &params,
                               bool wantValue)
{
    ThrowStatusWrapper st(d.status);
    ITransaction *tra = nullptr;
    try {
        tra = d.attachment->startTransaction(&st, 0, nullptr);
        std::optional<std::string> value = d.runIn(tra, sql, params, wantValue);
        tra->commit(&st);
        return value;
    } catch (const FbException &e) {
        std::string text = statusText(e.getStatus());
        // tra is null here when the transaction never started, which rollbackQuietly accepts;
        // after a failed commit it is still set and gets rolled back.
        d.rollbackQuietly(tra);
        throw FbError(text);
    }
}

} // namespace

std::optional<std::string> FbAttachment::selectValue(const std::string &sql, const std::vector<std::string> &params)
{
    return run(*d, sql, params, true);
}

void FbAttachment::execute(const std::string &sql, const std::vector<std::string> &params)
{
    run(*d, sql, params, false);
}

} // namespace updater
