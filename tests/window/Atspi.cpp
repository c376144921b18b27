#include "Atspi.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QUuid>

#include <algorithm>
#include <functional>

namespace {

const QString Registry = QStringLiteral("org.a11y.atspi.Registry");
const QString RootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString AccessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString ActionInterface = QStringLiteral("org.a11y.atspi.Action");

// Object references, a(so), as the reply's first argument holds them.
QList<Atspi::Node> References(const QVariant& value)
{
    QList<Atspi::Node> nodes;
    const auto arg = qvariant_cast<QDBusArgument>(value);
    arg.beginArray();
    while (!arg.atEnd()) {
        QString service;
        QDBusObjectPath path;
        arg.beginStructure();
        arg >> service >> path;
        arg.endStructure();
        nodes.append({service, path.path()});
    }
    arg.endArray();
    return nodes;
}

} // namespace

Atspi::Atspi(const QString& sessionAddress)
    : sessionName_("daub-test-session-" + QUuid::createUuid().toString(QUuid::Id128)),
      busName_("daub-test-a11y-" + QUuid::createUuid().toString(QUuid::Id128)),
      bus_(busName_)
{
    QDBusConnection session = QDBusConnection::connectToBus(sessionAddress, sessionName_);
    if (!session.isConnected()) {
        error_ = "no session bus: " + session.lastError().message();
        return;
    }
    QDBusMessage ask = QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                                      "GetAddress");
    const QDBusMessage reply = session.call(ask, QDBus::Block, CallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        error_ = "no accessibility bus: " + reply.errorMessage();
        return;
    }
    bus_ = QDBusConnection::connectToBus(reply.arguments().first().toString(), busName_);
    if (!bus_.isConnected())
        error_ = "cannot reach the accessibility bus: " + bus_.lastError().message();
}

Atspi::~Atspi()
{
    QDBusConnection::disconnectFromBus(busName_);
    QDBusConnection::disconnectFromBus(sessionName_);
}

std::optional<QDBusMessage> Atspi::Call(const Node& node, const QString& interface,
                                        const QString& method, const QVariantList& args, int timeoutMs)
{
    QDBusMessage call = QDBusMessage::createMethodCall(node.service, node.path, interface, method);
    call.setArguments(args);
    const QDBusMessage reply = bus_.call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        error_ = QStringLiteral("%1.%2 on %3: %4").arg(interface, method, node.path, reply.errorMessage());
        return std::nullopt;
    }
    return reply;
}

QString Atspi::Property(const Node& node, const QString& name)
{
    const auto reply = Call(node, "org.freedesktop.DBus.Properties", "Get", {AccessibleInterface, name});
    if (!reply || reply->arguments().isEmpty())
        return {};
    return qvariant_cast<QDBusVariant>(reply->arguments().first()).variant().toString();
}

std::optional<Atspi::Node> Atspi::Application(const QString& name)
{
    const auto reply = Call({Registry, RootPath}, AccessibleInterface, "GetChildren");
    if (!reply || reply->arguments().isEmpty())
        return std::nullopt;
    for (const Node& app : References(reply->arguments().first()))
        if (Name(app) == name)
            return app;
    error_ = "the registry knows no program called " + name;
    return std::nullopt;
}

QList<Atspi::Node> Atspi::Children(const Node& node)
{
    const auto reply = Call(node, AccessibleInterface, "GetChildren");
    return reply && !reply->arguments().isEmpty() ? References(reply->arguments().first()) : QList<Node>{};
}

QString Atspi::Role(const Node& node)
{
    const auto reply = Call(node, AccessibleInterface, "GetRoleName");
    return reply && !reply->arguments().isEmpty() ? reply->arguments().first().toString() : QString();
}

QString Atspi::Name(const Node& node) { return Property(node, "Name"); }

QString Atspi::Description(const Node& node) { return Property(node, "Description"); }

QStringList Atspi::Actions(const Node& node)
{
    const auto interfaces = Call(node, AccessibleInterface, "GetInterfaces");
    if (!interfaces || !interfaces->arguments().first().toStringList().contains(ActionInterface))
        return {};
    const auto reply = Call(node, ActionInterface, "GetActions");
    QStringList names;
    if (!reply || reply->arguments().isEmpty())
        return names;
    // a(sss): each action's name, description and key binding.
    const auto arg = qvariant_cast<QDBusArgument>(reply->arguments().first());
    arg.beginArray();
    while (!arg.atEnd()) {
        QString name, description, keys;
        arg.beginStructure();
        arg >> name >> description >> keys;
        arg.endStructure();
        names << name;
    }
    arg.endArray();
    return names;
}

std::optional<quint64> Atspi::States(const Node& node)
{
    const auto reply = Call(node, AccessibleInterface, "GetState");
    if (!reply || reply->arguments().isEmpty())
        return std::nullopt;
    // au: the low 32 states, then the next 32.
    const auto arg = qvariant_cast<QDBusArgument>(reply->arguments().first());
    quint64 states = 0;
    int shift = 0;
    arg.beginArray();
    while (!arg.atEnd()) {
        uint word = 0;
        arg >> word;
        if (shift < 64)
            states |= quint64(word) << shift;
        shift += 32;
    }
    arg.endArray();
    return states;
}

bool Atspi::DoAction(const Node& node, const QString& action, int timeoutMs)
{
    const int index = int(Actions(node).indexOf(action));
    if (index < 0) {
        error_ = QStringLiteral("%1 has no action %2").arg(node.path, action);
        return false;
    }
    const auto reply = Call(node, ActionInterface, "DoAction", {index}, timeoutMs);
    return reply && !reply->arguments().isEmpty() && reply->arguments().first().toBool();
}

QList<Atspi::Entry> Atspi::Walk(const Node& root, int limit)
{
    QList<Entry> entries;
    std::function<void(const Node&, int)> visit = [&](const Node& node, int depth) {
        if (entries.size() >= limit)
            return;
        entries.append({node, depth, Role(node), Name(node), Description(node), Actions(node)});
        for (const Node& child : Children(node))
            visit(child, depth + 1);
    };
    for (const Node& child : Children(root))
        visit(child, 0);
    return entries;
}

const Atspi::Entry* Atspi::Find(const QList<Entry>& tree, const QString& role, const QString& name)
{
    const auto it = std::find_if(tree.cbegin(), tree.cend(),
                                 [&](const Entry& e) { return e.role == role && e.name == name; });
    return it == tree.cend() ? nullptr : &*it;
}

namespace {

QString Line(const Atspi::Entry& e)
{
    return e.role + " \"" + e.name + '"' + (e.actions.isEmpty() ? QString() : " [" + e.actions.join(", ") + ']');
}

} // namespace

QStringList Atspi::Faults(const QList<Entry>& tree)
{
    const QStringList acting{"push button", "radio button", "check box", "toggle button", "list item",
                             "menu item"};
    QStringList faults;
    for (const Entry& e : tree) {
        if (e.role.isEmpty() || e.role == "unknown" || e.role == "invalid")
            faults << Line(e) + ": no role";
        if (e.name.isEmpty() && e.role != "separator")
            faults << Line(e) + ": no name";
        if (acting.contains(e.role) && !e.actions.contains("Press", Qt::CaseInsensitive))
            faults << Line(e) + ": nothing to press";
    }
    return faults;
}

QString Atspi::Describe(const QList<Entry>& tree)
{
    QStringList lines;
    for (const Entry& e : tree)
        lines << QString(2 * e.depth, ' ') + Line(e);
    return lines.join('\n');
}

bool Atspi::ListenForFocus()
{
    // Registered as libatspi registers it, in the events' D-Bus names.
    const bool connected = bus_.connect(QString(), QString(), "org.a11y.atspi.Event.Object", "StateChanged",
                                        this, SLOT(OnStateChanged(QDBusMessage)));
    if (!connected) {
        error_ = "cannot listen: " + bus_.lastError().message();
        return false;
    }
    return Call({Registry, "/org/a11y/atspi/registry"}, "org.a11y.atspi.Registry", "RegisterEvent",
                {QStringLiteral("Object:StateChanged:Focused"), QStringList{}, QString()})
        .has_value();
}

void Atspi::OnStateChanged(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    if (args.size() >= 2 && args[0].toString() == QLatin1String("focused") && args[1].toInt() == 1)
        focused_.append({message.service(), message.path()});
}
