// 接続 → MQTT… in the window program: what the dialog refuses and keeps, and the
// window's session on a real Mosquitto (skipped where it is not installed).
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <nlohmann/json.hpp>

#include "app/qt/mqtt_window.h"
#include "app/qt/settings.h"
#include "app/qt/tobrak_app.h"
#include "boards/sim_board.h"
#include "broker/machine_id.h"
#include "platform/headless/memory_ui.h"

namespace tobrak::qt {
namespace {

struct Window {
    explicit Window(const QString& dir, EventSource* board = nullptr)
        : settings(dir + "/tobrak.ini"), app(board, &dialogs) {
        app.start();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(app.main.get()));
        mqtt = std::make_unique<MqttPublishing>(app, settings, (dir + "/data").toStdString());
    }
    headless::ScriptedDialogs dialogs;
    Settings settings;
    TobrakApp app;
    std::unique_ptr<MqttPublishing> mqtt;
};

TEST(MqttDialog, RefusesAnAddressOrLoginThatCannotBeUsed) {
    QTemporaryDir dir;
    const QString ca = dir.filePath("ca.pem");
    QFile f(ca);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const auto with = [](const QString& url, const std::function<void(MqttChoice&)>& edit = {}) {
        MqttChoice m;
        m.url = url;
        if (edit) edit(m);
        return m;
    };
    // A choice and a part of its message (null: taken).
    const std::pair<MqttChoice, const char*> cases[] = {
        {with(""), nullptr},  // nothing set, nothing sent
        {with("", [](MqttChoice& m) { m.on = true; }), "アドレスを入れて"},
        {with("mqtt://192.168.1.10"), nullptr},
        {with("mqtts://[::1]:8883/", [&](MqttChoice& m) { m.caFile = ca; }), nullptr},
        {with("http://broker.lan"), "mqtt://"},
        {with("broker.lan:1883"), "mqtt://"},
        {with("mqtt://me:sekrit@broker.lan"), "ユーザー名もパスワードも"},
        {with("mqtt://broker.lan:0"), "ポート番号"},
        {with("mqtt://broker.lan:65536"), "ポート番号"},
        {with("mqtt://:1883"), "ホスト名"},
        {with("mqtt://broker.lan/tobrak"), "/ の後ろ"},
        {with("mqtt://broker.lan", [&](MqttChoice& m) { m.caFile = ca; }), "mqtts://"},
        {with("mqtts://broker.lan", [&](MqttChoice& m) { m.caFile = dir.filePath("gone.pem"); }), "読めません"},
        {with("mqtt://broker.lan", [](MqttChoice& m) { m.password = "pw"; }), "ユーザー名も"},
        {with("mqtt://broker.lan", [](MqttChoice& m) { m.prefix = "hall/#"; }), "+ と #"},
    };
    for (const auto& [choice, says] : cases) {
        SCOPED_TRACE(choice.url.toStdString());
        const QString why = mqttChoiceProblem(choice);
        if (says) {
            EXPECT_TRUE(why.contains(QString::fromUtf8(says))) << why.toStdString();
            EXPECT_FALSE(why.contains("sekrit"));
        } else {
            EXPECT_EQ(why, "");
        }
    }
}
TEST(MqttDialog, KeepsOnlyAGoodChoiceAndThePasswordInAFileOfTheUsersOwn) {
    QTemporaryDir dir;
    Window w(dir.path());
    w.mqtt->action()->trigger();
    MqttDialog& d = *w.mqtt->dialog();
    ASSERT_TRUE(d.isVisible());
    EXPECT_EQ(d.prefix->text(), "tobrak/");
    EXPECT_EQ(d.password->echoMode(), QLineEdit::Password);
    d.url->setText("http://broker.lan");
    d.on->setChecked(true);
    d.accept();
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.problem->isHidden());
    EXPECT_EQ(w.settings.mqtt(), MqttChoice{});  // nothing taken
    EXPECT_FALSE(w.mqtt->publishing());

    d.url->setText(" mqtt://127.0.0.1:1 ");
    d.user->setText("tobrak");
    d.password->setText("right pass");
    d.ha->setChecked(true);
    d.on->setChecked(false);
    d.accept();
    EXPECT_FALSE(d.isVisible());
    const MqttChoice kept = Settings(dir.filePath("tobrak.ini")).mqtt();
    EXPECT_EQ(kept.url, "mqtt://127.0.0.1:1");
    EXPECT_EQ(kept.password, "right pass");
    EXPECT_TRUE(kept.haDiscovery);
    EXPECT_FALSE(kept.on);
    EXPECT_FALSE(w.mqtt->publishing());
    w.settings.setBoard("sim");  // the file written again later stays the user's own
    EXPECT_EQ(QFile::permissions(dir.filePath("tobrak.ini")) & (QFile::ReadOther | QFile::ReadGroup), 0);

    // Turned on towards a port where no broker listens: told once, in a box that waits for nobody.
    d.on->setChecked(true);
    d.accept();
    EXPECT_TRUE(w.mqtt->publishing());
    const auto boxes = [] {
        int n = 0;
        for (QWidget* t : QApplication::topLevelWidgets())
            n += qobject_cast<QMessageBox*>(t) && t->isVisible() && !static_cast<QMessageBox*>(t)->isModal();
        return n;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxes() == 1; }, 5000));
    QTest::qWait(3 * MqttPublishing::kPollMs);
    EXPECT_EQ(boxes(), 1);
    EXPECT_TRUE(d.status->text().contains("つながりません")) << d.status->text().toStdString();
    EXPECT_FALSE(d.status->text().contains("right pass"));
}

// A Mosquitto of the test's own on a free loopback port, and a subscriber to everything on it.
struct Broker {
    Broker() {
        exe = QStandardPaths::findExecutable("mosquitto", {"/usr/sbin", "/usr/bin"});
        const QString sub = QStandardPaths::findExecutable("mosquitto_sub");
        if (exe.isEmpty() || sub.isEmpty()) return;
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        port = probe.serverPort();
        probe.close();
        QFile conf(dir.filePath("m.conf"));
        if (!conf.open(QIODevice::WriteOnly)) return;
        conf.write(QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\n").arg(port).toUtf8());
        if (getuid() == 0) conf.write(QByteArray("user ") + getpwuid(0)->pw_name + "\n");
        conf.close();
        broker.start(exe, {"-c", conf.fileName()});
        if (!broker.waitForStarted()) return;
        for (int i = 0; i < 50 && !up; ++i) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, port);
            up = s.waitForConnected(100);
            if (!up) QTest::qWait(50);
        }
        subscriber.start(sub, {"-h", "127.0.0.1", "-p", QString::number(port), "-t", "#", "-v"});
        up = up && subscriber.waitForStarted();
        QTest::qWait(300);
    }
    ~Broker() {
        for (QProcess* p : {&subscriber, &broker}) {
            p->terminate();
            p->waitForFinished(3000);
        }
    }
    // The last payload on `topic` and how many came, from what the subscriber printed so far.
    std::pair<std::string, int> last(const std::string& topic) {
        seen += subscriber.readAllStandardOutput().toStdString();
        std::pair<std::string, int> out{"", 0};
        std::size_t at = 0;
        for (std::size_t end; (end = seen.find('\n', at)) != std::string::npos; at = end + 1) {
            const std::string line = seen.substr(at, end - at);
            if (line.rfind(topic + " ", 0) == 0) out = {line.substr(topic.size() + 1), out.second + 1};
        }
        return out;
    }
    QTemporaryDir dir;
    QString exe;
    int port = 0;
    bool up = false;
    QProcess broker, subscriber;
    std::string seen;
};

TEST(MqttWindow, PublishesTheWindowsSessionUnderItsMachineUntilTurnedOff) {
    Broker b;
    if (!b.up) GTEST_SKIP() << "mosquitto and mosquitto_sub are needed";
    QTemporaryDir dir;
    SimBoard sim({.seed = 6, .speed = 100});
    Window w(dir.path(), &sim);
    Session& s = w.app.program.session;
    s.machine.name = "見本", s.machine.hall = "駅前", s.machine.number = "12";
    const std::string id = machineTopicId("見本 駅前 12番台");
    const QString url = QStringLiteral("mqtt://127.0.0.1:%1").arg(b.port);
    MqttChoice choice;
    choice.url = url, choice.haDiscovery = true, choice.on = true;
    ASSERT_EQ(w.mqtt->take(choice), "");
    EXPECT_TRUE(w.mqtt->publishing());
    EXPECT_TRUE(QTest::qWaitFor([&] { return b.last("tobrak/" + id + "/game").second >= 5; }, 15000));
    const auto game = nlohmann::json::parse(b.last("tobrak/" + id + "/game").first);
    EXPECT_EQ(game["seq"], b.last("tobrak/" + id + "/game").second);  // none lost, none repeated
    const auto config = nlohmann::json::parse(b.last("homeassistant/sensor/tobrak_" + id + "_games/config").first);
    EXPECT_EQ(config["device"]["name"], "見本 駅前 12番台");
    EXPECT_EQ(config["state_topic"], "tobrak/" + id + "/state");

    // Another machine chosen while it runs: its own topics, the first one said offline.
    s.machine.number = "13";
    const std::string next = machineTopicId("見本 駅前 13番台");
    EXPECT_TRUE(QTest::qWaitFor([&] { return b.last("tobrak/" + next + "/game").second >= 2; }, 15000));
    EXPECT_EQ(b.last("tobrak/" + id + "/online").first, "offline");
    EXPECT_EQ(w.mqtt->machineName(), "見本 駅前 13番台");

    // Turned off: offline, nothing more, and kept off for the next run.
    choice.on = false;
    ASSERT_EQ(w.mqtt->take(choice), "");
    EXPECT_FALSE(w.mqtt->publishing());
    EXPECT_TRUE(QTest::qWaitFor([&] { return b.last("tobrak/" + next + "/online").first == "offline"; }, 5000));
    const int games = b.last("tobrak/" + next + "/game").second;
    QTest::qWait(600);
    EXPECT_EQ(b.last("tobrak/" + next + "/game").second, games);
    EXPECT_FALSE(w.settings.mqtt().on);
    EXPECT_TRUE(w.dialogs.shown.empty());
}

}  // namespace
}  // namespace tobrak::qt
