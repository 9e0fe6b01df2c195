/*
 * Runs SQL text against Firebird and hands each column back as text or as an empty optional for
 * NULL. The constructor attaches once, and both execute and select go through Private::run, which
 * opens a transaction, prepares the statement, binds the parameters, reads any output and commits.
 * Input and output use the same layout, a TextMessage whose fields are all VARCHAR, so the engine
 * does every type conversion. Engine calls run inside guarded, which turns the engine's exceptions
 * into std::runtime_error.
 */
#include "tests/db/raw_client.h"

#include "core/engine_ref.h"

#include <firebird/Interface.h>

#include <cstring>
#include <stdexcept>

namespace dbtest {
namespace {

using namespace Firebird;

constexpr unsigned TextSize = 4096;

std::string statusText(IStatus *status)
{
    char buffer[2048];
    fb_get_master_interface()->getUtilInterface()->formatStatus(buffer, sizeof buffer, status);
    return buffer;
}

// Input message of N VARCHAR(TextSize) parameters in the connection's charset.
struct TextMessage
{
    core::EngineRef<IMessageMetadata> metadata;
    // Points into what metadata holds, so it is valid only as long as metadata keeps its
    // reference.
    IMessageMetadata *meta = nullptr;
    std::vector<unsigned char> buffer;
};

void buildTextMessage(ThrowStatusWrapper &st, IMaster *master, unsigned count, TextMessage &msg)
{
    const core::EngineRef<IMetadataBuilder> builder(master->getMetadataBuilder(&st, count));
    for (unsigned i = 0; i < count; ++i) {
        // The added 1 is Firebird's mark for a nullable field; without it a NULL column could not
        // be told from a value.
        builder->setType(&st, i, SQL_VARYING + 1);
        builder->setLength(&st, i, TextSize);
    }
    msg.metadata.reset(builder->getMetadata(&st));
    msg.meta = msg.metadata.get();
    // The engine decides offsets and padding, so the size can be asked for only once the metadata
    // is finished.
    msg.buffer.assign(msg.meta->getMessageLength(&st), 0);
}

} // namespace

struct RawConnection::Private
{
    IMaster *master = fb_get_master_interface();
    IStatus *status = master->getStatus();
    IAttachment *attachment = nullptr;

    ~Private()
    {
        // The detach reports through status, so status has to be disposed of last.
        ThrowStatusWrapper st(status);
        core::detachOrRelease(attachment, st);
        status->dispose();
    }

    // Returns whatever body returns. ThrowStatusWrapper makes a failed engine call throw
    // FbException, which leaves here as plain text; other exceptions pass through unchanged.
    template <class F>
    auto guarded(F &&body)
    {
        ThrowStatusWrapper st(status);
        try {
            return body(st);
        } catch (const FbException &e) {
            throw std::runtime_error(statusText(e.getStatus()));
        }
    }

    // Runs sql with params; with rows set, fetches every row as text.
    void run(const std::string &sql, const std::vector<std::string> &params, std::vector<Row> *rows)
    {
        guarded([&](ThrowStatusWrapper &st) {
            ITransaction *tra = attachment->startTransaction(&st, 0, nullptr);
            try {
                // Length 0 tells the engine that the SQL is null-terminated; the 1 is the SQL
                // dialect, the same one the constructor attaches with.
                IStatement *stmt =
                    attachment->prepare(&st, tra, 0, sql.c_str(), 1, IStatement::PREPARE_PREFETCH_METADATA);
                TextMessage in;
                buildTextMessage(st, master, static_cast<unsigned>(params.size()), in);
                for (unsigned i = 0; i < params.size(); ++i) {
                    unsigned char *field = in.buffer.data() + in.meta->getOffset(&st, i);
                    // A VARCHAR field is a two-byte length followed by the bytes: "41" is stored
                    // as 2, '4', '1'. Values over 4096 bytes are cut to fit, as a longer copy
                    // would run into the next field.
                    const auto length = static_cast<unsigned short>(std::min<size_t>(params[i].size(), TextSize));
                    std::memcpy(field, &length, sizeof length);
                    std::memcpy(field + sizeof length, params[i].data(), length);
                    *reinterpret_cast<short *>(in.buffer.data() + in.meta->getNullOffset(&st, i)) = 0;
                }
                void *inBuffer = params.empty() ? nullptr : in.buffer.data();
                IMessageMetadata *inMeta = params.empty() ? nullptr : in.meta;
                IMessageMetadata *described = stmt->getOutputMetadata(&st);
                // Only the number of columns is taken from the statement's own description; their
                // types are replaced by VARCHAR in out.
                const unsigned count = described->getCount(&st);
                described->release();
                TextMessage out;
                buildTextMessage(st, master, count, out);
                // Copies the values out of out.buffer, because the next fetch overwrites it.
                const auto takeRow = [&] {
                    Row row;
                    for (unsigned i = 0; i < count; ++i) {
                        if (*reinterpret_cast<short *>(out.buffer.data() + out.meta->getNullOffset(&st, i))) {
                            row.emplace_back();
                            continue;
                        }
                        const unsigned char *field = out.buffer.data() + out.meta->getOffset(&st, i);
                        unsigned short length = 0;
                        std::memcpy(&length, field, sizeof length);
                        row.emplace_back(std::string(reinterpret_cast<const char *>(field + sizeof length), length));
                    }
                    rows->push_back(std::move(row));
                };
                if (rows && (stmt->getFlags(&st) & IStatement::FLAG_HAS_CURSOR)) {
                    IResultSet *cursor = stmt->openCursor(&st, tra, inMeta, inBuffer, out.meta, 0);
                    // fetchNext returns RESULT_OK for a row and another code at the end, so an
                    // empty result leaves rows untouched.
                    while (cursor->fetchNext(&st, out.buffer.data()) == IStatus::RESULT_OK)
                        takeRow();
                    cursor->close(&st);
                } else if (rows && count > 0) { // EXECUTE PROCEDURE: one output row
                    stmt->execute(&st, tra, inMeta, inBuffer, out.meta, out.buffer.data());
                    takeRow();
                } else {
                    stmt->execute(&st, tra, inMeta, inBuffer, nullptr, nullptr);
                }
                stmt->free(&st);
                tra->commit(&st);
            } catch (...) {
                // The rollback gets its own status and its failure is swallowed, so the caller
                // sees the error that caused it.
                ThrowStatusWrapper quiet(master->getStatus());
                try {
                    tra->rollback(&quiet);
                } catch (...) {
                }
                quiet.dispose();
                throw;
            }
        });
    }
};

RawConnection::RawConnection(const std::string &database, const std::string &user, const std::string &password,
                             const std::string &charset)
    : d(std::make_unique<Private>())
{
    d->guarded([&](ThrowStatusWrapper &st) {
        IXpbBuilder *dpb = d->master->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&st, isc_dpb_user_name, user.c_str());
        // Embedded connections pass an empty password, and the item is then left out altogether.
        if (!password.empty())
            dpb->insertString(&st, isc_dpb_password, password.c_str());
        dpb->insertString(&st, isc_dpb_lc_ctype, charset.c_str());
        dpb->insertInt(&st, isc_dpb_sql_dialect, 1);
        IProvider *provider = d->master->getDispatcher();
        try {
            d->attachment =
                provider->attachDatabase(&st, database.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        } catch (...) {
            // These are raw interface pointers, so both the failing and the normal path must let
            // them go.
            provider->release();
            dpb->dispose();
            throw;
        }
        provider->release();
        dpb->dispose();
    });
}

// Defined here because unique_ptr needs the complete Private to destroy it.
RawConnection::~RawConnection() = default;

void RawConnection::execute(const std::string &sql, const std::vector<std::string> &params)
{
    d->run(sql, params, nullptr);
}

std::vector<RawConnection::Row> RawConnection::select(const std::string &sql, const std::vector<std::string> &params)
{
    std::vector<Row> rows;
    d->run(sql, params, &rows);
    return rows;
}

} // namespace dbtest
