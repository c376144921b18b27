#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// What a screen reader learns of a program: its accessible objects over AT-SPI, on the
// accessibility bus that the session bus names.
class Atspi : public QObject {
    Q_OBJECT

public:
    // An accessible object: the bus name of its program and its object path.
    struct Node {
        QString service;
        QString path;
        bool operator==(const Node&) const = default;
    };
    // One object as a walk of the tree finds it.
    struct Entry {
        Node node;
        int depth = 0;
        QString role; // AT-SPI's role name: "push button", "list item", ...
        QString name;
        QString description;
        QStringList actions;
    };

    // AT-SPI's states, as bit numbers of the set an object reports.
    enum State { Checked = 4, Selectable = 22, Selected = 23 };
    // A call that gets no answer in this time has failed.
    static constexpr int CallTimeoutMs = 5000;

    explicit Atspi(const QString& sessionAddress);
    ~Atspi() override;

    // Why the last call failed.
    const QString& error() const { return error_; }
    bool connected() const { return bus_.isConnected(); }

    // The root of the program the registry knows by this name.
    std::optional<Node> Application(const QString& name);
    QList<Node> Children(const Node& node);
    QString Role(const Node& node);
    QString Name(const Node& node);
    QString Description(const Node& node);
    QStringList Actions(const Node& node);
    // The object's states, bit n for state n; nothing when the call fails.
    std::optional<quint64> States(const Node& node);
    bool Has(const Node& node, State state) { return States(node).value_or(0) >> state & 1; }
    // True when the program carried out the action and answered within the time.
    bool DoAction(const Node& node, const QString& action, int timeoutMs = CallTimeoutMs);
    // Every object below the root, depth first, each with its depth.
    QList<Entry> Walk(const Node& root, int limit = 400);

    // The first object of a walk with this role and name.
    static const Entry* Find(const QList<Entry>& tree, const QString& role, const QString& name);
    // What a screen reader would miss in a walk: objects without a role, without a name (the
    // rules between groups need none), or that act without an action to press.
    static QStringList Faults(const QList<Entry>& tree);
    // The walk as an indented list of roles, names and actions.
    static QString Describe(const QList<Entry>& tree);

    // Asks the program to tell of focus changes; from then on Focused() lists the objects it
    // told of, in order.
    bool ListenForFocus();
    const QList<Node>& Focused() const { return focused_; }

private slots:
    void OnStateChanged(const QDBusMessage& message);

private:
    std::optional<QDBusMessage> Call(const Node& node, const QString& interface, const QString& method,
                                     const QVariantList& args = {}, int timeoutMs = CallTimeoutMs);
    QString Property(const Node& node, const QString& name);

    QString sessionName_;
    QString busName_;
    QDBusConnection bus_;
    QString error_;
    QList<Node> focused_;
};
