/*
 * Forwards data-set calls to a source looked up by name in the module. Nothing is cached: each
 * call goes through resolve() again, so a changed target counts from the next call. When the
 * lookup fails, only open() throws; the others act like an empty set without fields.
 */
#include "platform/report/data_link.h"

#include "platform/report/error.h"
#include "platform/report/module.h"

namespace report {

DataLink::DataLink(Module *module)
    : Component(ComponentKind::DataLink, module)
{}

BandSource *DataLink::resolve() const
{
    if (!module() || m_target.trimmed().isEmpty())
        return nullptr;
    BandSource *s = module()->findSource(m_target.trimmed(), this);
    // A link to a link could go round in circles: links name real data sets only.
    if (s == this || dynamic_cast<DataLink *>(s))
        return nullptr;
    return s;
}

void DataLink::open(const Evaluator &context)
{
    BandSource *s = resolve();
    if (!s)
        throw Error(QStringLiteral("Набор данных \"%1\" для %2 не найден").arg(m_target, name()));
    s->open(context);
}

void DataLink::first()
{
    if (BandSource *s = resolve())
        s->first();
}

void DataLink::next()
{
    if (BandSource *s = resolve())
        s->next();
}

bool DataLink::eof() const
{
    const BandSource *s = resolve();
    // True for an unresolved link, so a loop running until eof() ends at once.
    return !s || s->eof();
}

QStringList DataLink::fieldNames() const
{
    const BandSource *s = resolve();
    return s ? s->fieldNames() : QStringList();
}

bool DataLink::fieldValue(const QString &name, QVariant &value) const
{
    const BandSource *s = resolve();
    return s && s->fieldValue(name, value);
}

} // namespace report
