#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

namespace report {

// One parsed expression of a template: the text between square brackets.
struct Node
{
    enum class Kind { Constant, Field, Variable, Negate, Binary, Call };
    Kind kind = Kind::Constant;
    QVariant value;           // Constant
    QString dataset;          // Field: the data source's name in capitals
    QString name;             // Field, Variable, Call (upper case for calls)
    QString op;               // Binary
    QList<std::shared_ptr<Node>> args;
    QString source;           // the text it was parsed from
    int depth = 1;            // levels of nodes down to the deepest leaf
};
// Deeper expressions are refused: parsing, evaluating and freeing them recurse.
constexpr int kMaxExpressionDepth = 200;
using NodePtr = std::shared_ptr<Node>;

class EvalContext
{
public:
    virtual ~EvalContext() = default;
    virtual QVariant field(const QString &dataset, const QString &field) = 0;
    virtual QVariant variable(const QString &name) = 0;
    // SUM, COUNT, AVG, MIN, MAX: the call node, whose arguments name the band.
    virtual QVariant aggregate(const Node &call) = 0;
};

// Throws report::Error with the position of the fault.
NodePtr parseExpression(const QString &text);
QVariant evaluate(const Node &node, EvalContext &context);
bool isAggregate(const QString &upperName);
// Every aggregate call inside the node.
void collectAggregates(const NodePtr &node, QList<NodePtr> &out);
bool mentionsVariable(const Node &node, const QString &name);

// A memo's text split into literal parts and [expressions].
struct Segment
{
    bool isExpression = false;
    QString text;
    NodePtr node;
};
QList<Segment> splitText(const QString &text);

}
