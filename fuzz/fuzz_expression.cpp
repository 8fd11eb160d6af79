// The text between square brackets of a template: parsed and evaluated.
#include <report/error.h>
#include <report/expression.h>

#include <QString>
#include <QVariant>

namespace {

// Gives fixed answers for every field, variable and aggregate, so any expression can be evaluated
// without a book.
struct Context : report::EvalContext
{
    QVariant field(const QString &, const QString &) override { return 12.5; }
    QVariant variable(const QString &) override { return 3; }
    QVariant aggregate(const report::Node &) override { return 100; }
};

}

// The same text goes to two paths, parse then evaluate, and splitText. report::Error is the
// expected refusal; anything else reaches the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        Context context;
        report::evaluate(*report::parseExpression(text), context);
    } catch (const report::Error &) {
    }
    try {
        report::splitText(text);
    } catch (const report::Error &) {
    }
    return 0;
}
