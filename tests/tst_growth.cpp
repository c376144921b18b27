#include <QProcess>
#include <QTest>

// A window grown past what memory allows keeps its canvas: pixels and size, the title telling
// that size, and no crash.
class TestGrowth : public QObject {
    Q_OBJECT

private slots:
    void growthThatCannotBeHadKeepsTheCanvas()
    {
        QProcess process;
        auto env = QProcessEnvironment::systemEnvironment();
        // Under AddressSanitizer an allocation past this size fails as one past the limit would.
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":allocator_may_return_null=1:max_allocation_size_mb=2048");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(GROW_HELPER), {"30000", "30000"});
        QVERIFY(process.waitForFinished(120000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QHash<QString, QString> seen;
        for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
            if (const qsizetype tab = line.indexOf('\t'); tab > 0)
                seen.insert(QString::fromUtf8(line.left(tab)), QString::fromUtf8(line.mid(tab + 1)));
        QCOMPARE(seen.value("before"), QStringLiteral("640x480"));
        QCOMPARE(seen.value("after"), QStringLiteral("640x480"));
        QCOMPARE(seen.value("title before"), QStringLiteral("Untitled 1 - 640x480"));
        QCOMPARE(seen.value("title after"), QStringLiteral("Untitled 1 - 640x480"));
        QCOMPARE(seen.value("kept"), QStringLiteral("yes"));
        QCOMPARE(seen.value("drew"), QStringLiteral("yes"));
        QCOMPARE(seen.value("regrown"), QStringLiteral("746x600"));
        QCOMPARE(seen.value("title regrown"), QStringLiteral("Untitled 1 - 746x600"));
    }
};

QTEST_MAIN(TestGrowth)
#include "tst_growth.moc"
