/*
 * Parses the bracketed expressions of a report template into trees of Node and evaluates those
 * trees against an EvalContext, which supplies fields, variables and aggregates. Parser reads by
 * recursive descent: comparison calls additive, which calls multiplicative, then unary, then
 * primary, so each level binds tighter than the one above it; parentheses and function arguments
 * come back in at comparison. Every parse failure throws report::Error with the text and a
 * position counted from 1. evaluate walks a tree and converts loosely between text, numbers and
 * dates. collectAggregates and mentionsVariable inspect a tree without evaluating it, and
 * splitText cuts a memo's text into literal parts and parsed expressions.
 */
#include "expression.h"

#include "error.h"
#include "format.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace report {
namespace {

// Only the built-in integer and floating types count here. A QString holding digits is not
// numeric, which is why compare orders two strings as text.
bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// Null and invalid values give 0. Text is read in the C locale first and then with Turkish
// separators, so "1234.5" and "1.234,5" both give 1234.5, while "1.234" gives 1.234 because the C
// reading wins. Text that reads in neither gives 0 instead of failing.
double toNumber(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        QString text = v.toString().trimmed();
        double d = text.toDouble(&ok);
        if (!ok)
            d = QLocale(QLocale::Turkish).toDouble(text, &ok);
        return ok ? d : 0;
    }
    return v.toDouble();
}

// An empty DisplayFormat means formatValue's defaults apply: a whole double prints without
// decimals, a date as dd.MM.yyyy and a bool as True/False.
QString toText(const QVariant &v)
{
    return formatValue(v, {});
}

// Holds the text and a cursor, m_pos, that every reading method advances. When a token does not
// match, the cursor stays put apart from the whitespace skipped, so callers can try the
// alternatives one after another.
class Parser
{
public:
    explicit Parser(const QString &text)
        : m_text(text)
    {
    }

    // Whatever non-space text is left after the top-level comparison is an error, so "1 2" fails
    // at the 2 instead of giving 1.
    NodePtr parse()
    {
        NodePtr node = comparison();
        skip();
        if (m_pos < m_text.size())
            fail(QStringLiteral("beklenmeyen \"%1\"").arg(m_text.mid(m_pos, 10)));
        return node;
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        // m_pos + 1 makes the reported position count from 1.
        throw Error(QStringLiteral("Rapor ifadesi anlaşılamadı: [%1] — %2 (konum %3)").arg(m_text, what).arg(m_pos + 1));
    }

    void skip()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }

    bool take(const QString &token)
    {
        // Skips leading whitespace itself and compares without case. Because "<" would also match
        // the start of "<=", comparison tries the two-character operators first.
        skip();
        if (m_text.mid(m_pos, token.size()).compare(token, Qt::CaseInsensitive) == 0) {
            m_pos += token.size();
            return true;
        }
        return false;
    }

    NodePtr binary(const QString &op, NodePtr left, NodePtr right)
    {
        // Takes both operands by move into the new node; deepened then checks the depth.
        auto node = std::make_shared<Node>();
        node->kind = Node::Kind::Binary;
        node->op = op;
        node->args = {std::move(left), std::move(right)};
        return deepened(node);
    }

    // Sets the node's depth from its children's; a template may not nest beyond the limit.
    NodePtr deepened(const NodePtr &node) const
    {
        // A node's depth is one more than its deepest child's, and leaves keep the default 1. For
        // example, 1+2 has depth 2 and (1+2)*3 has depth 3, because parentheses add no node.
        for (const NodePtr &child : node->args)
            node->depth = std::max(node->depth, child->depth + 1);
        if (node->depth > kMaxExpressionDepth)
            fail(QStringLiteral("ifade çok derin (en çok %1 düzey)").arg(kMaxExpressionDepth));
        return node;
    }

    // Each nested parenthesis, argument list or sign is one level of the parser's own recursion.
    struct Nesting
    {
        Nesting(const Parser &parser)
            : m_parser(const_cast<Parser &>(parser))
        {
            // Counts the parser's own recursion, which node depth cannot see: "((((1))))" builds a
            // single leaf of depth 1 yet recurses once for each parenthesis. The destructor lowers
            // the count again, also while an exception unwinds, so the count always equals the
            // current nesting.
            if (++m_parser.m_nesting > kMaxExpressionDepth)
                m_parser.fail(QStringLiteral("ifade çok derin iç içe (en çok %1 düzey)").arg(kMaxExpressionDepth));
        }
        ~Nesting() { --m_parser.m_nesting; }
        Parser &m_parser;
    };

    NodePtr comparison()
    {
        // Reads at most one comparison: as soon as one operator matches, the method returns, so in
        // "a = b = c" the "= c" is left unread and parse rejects it.
        NodePtr left = additive();
        for (const char *op : {"<>", "<=", ">=", "=", "<", ">"}) {
            const qsizetype at = m_pos;
            // When the "<" opens text that looksLikeField accepts, the cursor goes back to where
            // it was before the whitespace, and the remaining operators are tried instead.
            if (take(QString::fromLatin1(op))) {
                // "<ds." opens a field reference, not a comparison.
                if (QString::fromLatin1(op) == QLatin1String("<") && looksLikeField(at))
                    m_pos = at;
                else
                    return binary(QString::fromLatin1(op), left, additive());
            }
        }
        return left;
    }

    NodePtr additive()
    {
        NodePtr node = multiplicative();
        // Looping, rather than recursing, makes the operators associate to the left: 10-3-2 builds
        // (10-3)-2 and gives 5.
        for (;;) {
            if (take(QStringLiteral("+")))
                node = binary(QStringLiteral("+"), node, multiplicative());
            else if (take(QStringLiteral("-")))
                node = binary(QStringLiteral("-"), node, multiplicative());
            else
                return node;
        }
    }

    NodePtr multiplicative()
    {
        NodePtr node = unary();
        // Associates to the left like additive: 8/4/2 is (8/4)/2 and gives 1.
        for (;;) {
            if (take(QStringLiteral("*")))
                node = binary(QStringLiteral("*"), node, unary());
            else if (take(QStringLiteral("/")))
                node = binary(QStringLiteral("/"), node, unary());
            else
                return node;
        }
    }

    NodePtr unary()
    {
        // Each leading minus wraps one more Negate node and opens one more nesting level, so "--3"
        // gives 3. Unary binds tighter than *, so -2*3 is read as (-2)*3.
        if (take(QStringLiteral("-"))) {
            const Nesting nesting(*this);
            auto node = std::make_shared<Node>();
            node->kind = Node::Kind::Negate;
            node->args = {unary()};
            return deepened(node);
        }
        return primary();
    }

    bool looksLikeField(qsizetype at) const
    {
        // <ds_1."FIELD"> or <Page#> style references
        qsizetype i = at;
        // Only reads ahead and never moves m_pos. Starting at at, it skips whitespace, needs a
        // "<", and takes the text up to the first ">" after it. That text counts as a field when
        // it holds `."`, ends in "#" as in Page#, or has no space at all.
        while (i < m_text.size() && m_text.at(i).isSpace())
            ++i;
        if (i >= m_text.size() || m_text.at(i) != u'<')
            return false;
        const qsizetype close = m_text.indexOf(u'>', i);
        if (close < 0)
            return false;
        const QString inner = m_text.mid(i + 1, close - i - 1);
        return inner.contains(QLatin1String(".\"")) || inner.endsWith(u'#') || !inner.contains(u' ');
    }

    QString identifier()
    {
        skip();
        const qsizetype start = m_pos;
        // Accepts letters, digits, '_' and '#', so Page# and Line# read as one name. The result
        // may be empty; primary treats an empty name as an error.
        while (m_pos < m_text.size()
               && (m_text.at(m_pos).isLetterOrNumber() || m_text.at(m_pos) == u'_' || m_text.at(m_pos) == u'#'))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    NodePtr reference(const QString &first)
    {
        // ds_1."FIELD" or a variable
        skip();
        // A name followed at once by `."` is a field. The field name runs to the next double
        // quote, and the source name is kept in capitals.
        if (m_pos + 1 < m_text.size() && m_text.at(m_pos) == u'.' && m_text.at(m_pos + 1) == u'"') {
            m_pos += 2;
            const qsizetype close = m_text.indexOf(u'"', m_pos);
            if (close < 0)
                fail(QStringLiteral("kapanmayan tırnak"));
            auto node = std::make_shared<Node>();
            node->kind = Node::Kind::Field;
            node->dataset = first.toUpper();  // data source names are matched without case
            node->name = m_text.mid(m_pos, close - m_pos);
            m_pos = close + 1;
            return node;
        }
        auto node = std::make_shared<Node>();
        // True and False in any case become boolean constants. Any other name becomes a Variable.
        if (first.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0
            || first.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
            node->kind = Node::Kind::Constant;
            node->value = first.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
            return node;
        }
        node->kind = Node::Kind::Variable;
        node->name = first;
        // A dotted name reads one variable of a group: Firma.Unvan.
        while (m_pos + 1 < m_text.size() && m_text.at(m_pos) == u'.' && m_text.at(m_pos + 1).isLetter()) {
            // Each dot followed by a letter adds one more part to the name, so Firma.Unvan reads
            // as a single variable.
            ++m_pos;
            node->name += u'.' + identifier();
        }
        return node;
    }

    NodePtr primary()
    {
        skip();
        if (m_pos >= m_text.size())
            fail(QStringLiteral("ifade eksik"));
        // The first character chooses the form: "(" a nested comparison, "<" a bracketed
        // reference, a quote a text constant, a digit or a point a number, and anything else a
        // name.
        const QChar c = m_text.at(m_pos);
        if (c == u'(') {
            const Nesting nesting(*this);
            ++m_pos;
            NodePtr node = comparison();
            if (!take(QStringLiteral(")")))
                fail(QStringLiteral("\")\" eksik"));
            return node;
        }
        // After the angle bracket, the name and reference are read exactly as in the bare form,
        // and then ">" is required. So <ds_1."FIELD"> and ds_1."FIELD" give the same node, as do
        // <Page#> and Page#.
        if (c == u'<') {
            ++m_pos;
            const QString first = identifier();
            NodePtr node = reference(first);
            if (!take(QStringLiteral(">")))
                fail(QStringLiteral("\">\" eksik"));
            return node;
        }
        // Two single quotes inside text stand for one, so 'it''s' gives it's. Running off the end
        // without a closing quote throws. The node keeps the default kind, Constant.
        if (c == u'\'') {
            QString text;
            ++m_pos;
            for (;;) {
                if (m_pos >= m_text.size())
                    fail(QStringLiteral("kapanmayan tırnak"));
                if (m_text.at(m_pos) == u'\'') {
                    if (m_pos + 1 < m_text.size() && m_text.at(m_pos + 1) == u'\'') {
                        text += u'\'';
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                text += m_text.at(m_pos++);
            }
            auto node = std::make_shared<Node>();
            node->value = text;
            return node;
        }
        if (c.isDigit() || c == u'.') {
            const qsizetype start = m_pos;
            // Digits and points are gathered together. Any point makes the value a double and
            // otherwise it is a qint64, so "12" gives 12 as an integer and "1.5" gives 1.5. A
            // leading minus is handled by unary.
            while (m_pos < m_text.size() && (m_text.at(m_pos).isDigit() || m_text.at(m_pos) == u'.'))
                ++m_pos;
            auto node = std::make_shared<Node>();
            const QString digits = m_text.mid(start, m_pos - start);
            node->value = digits.contains(u'.') ? QVariant(digits.toDouble()) : QVariant(digits.toLongLong());
            return node;
        }
        const QString name = identifier();
        if (name.isEmpty())
            fail(QStringLiteral("beklenmeyen \"%1\"").arg(c));
        skip();
        // A name followed by "(" is a call, and its name is stored in capitals so calls match
        // without case. "f()" gives no arguments; otherwise the arguments are comma-separated
        // comparisons.
        if (m_pos < m_text.size() && m_text.at(m_pos) == u'(') {
            const Nesting nesting(*this);
            ++m_pos;
            auto node = std::make_shared<Node>();
            node->kind = Node::Kind::Call;
            node->name = name.toUpper();
            skip();
            if (!take(QStringLiteral(")"))) {
                do {
                    node->args.append(comparison());
                } while (take(QStringLiteral(",")));
                if (!take(QStringLiteral(")")))
                    fail(QStringLiteral("\")\" eksik"));
            }
            return deepened(node);
        }
        return reference(name);
    }

    QString m_text;
    qsizetype m_pos = 0;
    // The number of Nesting guards open at this moment.
    int m_nesting = 0;
};

QVariant compare(const QString &op, const QVariant &a, const QVariant &b)
{
    int order = 0;
    // The kind of comparison is chosen by the operands. If either side is a number, both go
    // through toNumber, so '10' = 10 is true and text that reads as no number counts as 0.
    // Otherwise, if either side is a QDateTime, dates are compared. Otherwise the texts are
    // compared with QString::compare, which is case-sensitive.
    if (isNumeric(a) || isNumeric(b)) {
        const double x = toNumber(a);
        const double y = toNumber(b);
        order = x < y ? -1 : (x > y ? 1 : 0);
    } else if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime();
        const QDateTime y = b.toDateTime();
        order = x < y ? -1 : (x > y ? 1 : 0);
    } else {
        order = QString::compare(toText(a), toText(b));
    }
    if (op == QLatin1String("="))
        return order == 0;
    if (op == QLatin1String("<>"))
        return order != 0;
    if (op == QLatin1String("<"))
        return order < 0;
    if (op == QLatin1String(">"))
        return order > 0;
    if (op == QLatin1String("<="))
        return order <= 0;
    // Only ">=" is left here, because the parser builds just these six operators.
    return order >= 0;
}

QVariant call(const Node &node, EvalContext &context)
{
    const QString &f = node.name;
    // An aggregate's arguments are not evaluated here: they name a band, so the context handles
    // the whole node. Every other function evaluates all of its arguments first, so IIF evaluates
    // both of its branches.
    if (isAggregate(f))
        return context.aggregate(node);
    QList<QVariant> args;
    for (const NodePtr &arg : node.args)
        args.append(evaluate(*arg, context));
    auto need = [&](int n) {
        // need throws when too few values are given; extra values are ignored.
        if (args.size() < n)
            throw Error(QStringLiteral("%1 için %2 değer gerekli.").arg(f).arg(n));
    };
    if (f == QLatin1String("IIF")) {
        need(3);
        // Which branch is taken follows QVariant::toBool of the first value.
        return args.at(0).toBool() ? args.at(1) : args.at(2);
    }
    if (f == QLatin1String("ABS")) {
        need(1);
        return std::abs(toNumber(args.at(0)));
    }
    if (f == QLatin1String("ROUND")) {
        need(1);
        // A double holds no more than about 15 decimals; the clamp also keeps the cast defined.
        const double wanted = args.size() > 1 ? toNumber(args.at(1)) : 0;
        // The number of digits defaults to 0. For example, ROUND(1234.5678, 2) scales by 100,
        // rounds 123456.78 to 123457 and gives 1234.57. ROUND(1250, -2) scales by 0.01, and
        // std::round turns 12.5 into 13, giving 1300.
        const int digits = std::isnan(wanted) ? 0 : int(std::clamp(wanted, -15.0, 15.0));
        const double scale = std::pow(10.0, digits);
        return std::round(toNumber(args.at(0)) * scale) / scale;
    }
    if (f == QLatin1String("FORMATFLOAT")) {
        need(2);
        // The format comes first and the value second, as in FormatFloat('#,##0.00', x).
        return formatNumberWith(toNumber(args.at(1)), args.at(0).toString());
    }
    if (f == QLatin1String("YAZIYLA")) {
        need(1);
        return amountInWords(toNumber(args.at(0)));
    }
    if (f == QLatin1String("FORMATDATETIME")) {
        need(2);
        // As with FORMATFLOAT, the format comes before the date.
        return formatDateWith(args.at(1).toDateTime(), args.at(0).toString());
    }
    if (f == QLatin1String("UPPERCASE")) {
        need(1);
        return toText(args.at(0)).toUpper();
    }
    if (f == QLatin1String("TRIM")) {
        need(1);
        return toText(args.at(0)).trimmed();
    }
    if (f == QLatin1String("COPY")) {
        // Copy(text, from, count), counted from 1.
        need(3);
        // For example, COPY('ABCDEF', 2, 3) starts at index 1 and gives "BCD". A start below 1 is
        // taken as 1 and a negative count as 0.
        const qsizetype from = std::max<qsizetype>(qsizetype(toNumber(args.at(1))), 1) - 1;
        return toText(args.at(0)).mid(from, std::max<qsizetype>(qsizetype(toNumber(args.at(2))), 0));
    }
    // An unknown name is found only when the expression is evaluated; parsing accepts any name.
    throw Error(QStringLiteral("Rapor ifadesinde bilinmeyen işlev: %1").arg(f));
}

}

bool isAggregate(const QString &upperName)
{
    // Expects a name already in capitals, as Call nodes store it.
    return upperName == QLatin1String("SUM") || upperName == QLatin1String("COUNT") || upperName == QLatin1String("AVG")
           || upperName == QLatin1String("MIN") || upperName == QLatin1String("MAX");
}

NodePtr parseExpression(const QString &text)
{
    NodePtr node = Parser(text).parse();
    // Only the root node keeps the source text.
    node->source = text;
    return node;
}

QVariant evaluate(const Node &node, EvalContext &context)
{
    switch (node.kind) {
    case Node::Kind::Constant:
        return node.value;
    case Node::Kind::Field:
        return context.field(node.dataset, node.name);
    case Node::Kind::Variable:
        return context.variable(node.name);
    case Node::Kind::Negate:
        // Text is negated through toNumber, so -'5' gives -5.
        return -toNumber(evaluate(*node.args.at(0), context));
    case Node::Kind::Call:
        return call(node, context);
    case Node::Kind::Binary: {
        const QVariant a = evaluate(*node.args.at(0), context);
        const QVariant b = evaluate(*node.args.at(1), context);
        const QString &op = node.op;
        if (op == QLatin1String("+")) {
            // Text joins text; a number joins text too, unless the text reads as a number.
            const bool aText = a.typeId() == QMetaType::QString;
            const bool bText = b.typeId() == QMetaType::QString;
            auto readsAsNumber = [](const QVariant &v) {
                bool ok = false;
                v.toString().trimmed().toDouble(&ok);
                return ok;
            };
            // For example, 'Toplam: ' + 5 gives "Toplam: 5", '5' + 3 gives 8, and '5' + '3' gives
            // "53", because two texts always join.
            if ((aText && bText) || (aText && !readsAsNumber(a)) || (bText && !readsAsNumber(b)))
                return toText(a) + toText(b);
            return toNumber(a) + toNumber(b);
        }
        if (op == QLatin1String("-"))
            return toNumber(a) - toNumber(b);
        if (op == QLatin1String("*"))
            return toNumber(a) * toNumber(b);
        if (op == QLatin1String("/")) {
            const double d = toNumber(b);
            // Division by zero gives 0.0 instead of infinity.
            return d == 0 ? QVariant(0.0) : QVariant(toNumber(a) / d);
        }
        // Every other operator the parser produces is a comparison.
        return compare(op, a, b);
    }
    }
    return {};
}

void collectAggregates(const NodePtr &node, QList<NodePtr> &out)
{
    // Accepts a null node. Once an aggregate call is found, its arguments are not searched
    // further.
    if (!node)
        return;
    if (node->kind == Node::Kind::Call && isAggregate(node->name)) {
        out.append(node);
        return;
    }
    for (const NodePtr &arg : node->args)
        collectAggregates(arg, out);
}

bool mentionsVariable(const Node &node, const QString &name)
{
    // Names are compared without case, and the search stops at the first match. Field nodes never
    // count, even when their name is the same.
    if (node.kind == Node::Kind::Variable && node.name.compare(name, Qt::CaseInsensitive) == 0)
        return true;
    for (const NodePtr &arg : node.args) {
        if (mentionsVariable(*arg, name))
            return true;
    }
    return false;
}

QList<Segment> splitText(const QString &text)
{
    QList<Segment> out;
    QString literal;
    qsizetype i = 0;
    // For example, "Toplam: [SUM(x)] TL" gives the literal "Toplam: ", the expression SUM(x) and
    // the literal " TL". Brackets inside quotes are ignored, so '[x]' inside an expression does
    // not close it.
    while (i < text.size()) {
        if (text.at(i) != u'[') {
            literal += text.at(i++);
            continue;
        }
        // Find the matching bracket, skipping quoted text.
        qsizetype depth = 0;
        qsizetype j = i;
        bool quoted = false;
        for (; j < text.size(); ++j) {
            const QChar c = text.at(j);
            // A doubled quote toggles the flag twice, which agrees with how the parser reads an
            // escaped quote.
            if (c == u'\'')
                quoted = !quoted;
            else if (!quoted && c == u'[')
                ++depth;
            else if (!quoted && c == u']' && --depth == 0)
                break;
        }
        // An unmatched "[" and all the text after it stay literal.
        if (j >= text.size()) {
            literal += text.mid(i);
            break;
        }
        // Flushing the literal text before adding the expression keeps the segments in the order
        // of the text.
        if (!literal.isEmpty()) {
            out.append({false, literal, nullptr});
            literal.clear();
        }
        const QString inner = text.mid(i + 1, j - i - 1);
        // A fault in the bracketed text throws from parseExpression; "[]" throws too, because
        // empty text has no expression.
        out.append({true, inner, parseExpression(inner)});
        i = j + 1;
    }
    if (!literal.isEmpty())
        out.append({false, literal, nullptr});
    return out;
}

}
