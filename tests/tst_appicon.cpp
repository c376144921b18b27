#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

// The application icon is hand-written SVG; desktops drop an icon that does not parse or that
// points at paint servers it never defines, so read it the way they would.
class TestAppIcon : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QFile file(QStringLiteral(DAUB_ICON_FILE));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
        text_ = QString::fromUtf8(file.readAll());
    }

    void isWellFormedSquareSvg()
    {
        QXmlStreamReader xml(text_);
        QVERIFY(xml.readNextStartElement());
        QCOMPARE(xml.name(), QLatin1String("svg"));
        QCOMPARE(xml.namespaceUri(), QLatin1String("http://www.w3.org/2000/svg"));
        const QStringList viewBox =
            xml.attributes().value("viewBox").toString().split(' ', Qt::SkipEmptyParts);
        QCOMPARE(viewBox.size(), 4);
        QVERIFY(viewBox[2].toDouble() > 0);
        QCOMPARE(viewBox[2], viewBox[3]);
        while (!xml.atEnd())
            xml.readNext();
        QVERIFY2(!xml.hasError(), qPrintable(QStringLiteral("line %1: %2").arg(xml.lineNumber())
                                                 .arg(xml.errorString())));
    }

    void everyReferenceIsDefined()
    {
        QSet<QString> ids;
        QXmlStreamReader xml(text_);
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.attributes().hasAttribute("id"))
                ids.insert(xml.attributes().value("id").toString());
        const QRegularExpression reference(QStringLiteral(R"(url\(#([^)]+)\))"));
        for (const QRegularExpressionMatch& match : reference.globalMatch(text_))
            QVERIFY2(ids.contains(match.captured(1)), qPrintable(match.captured(1)));
    }

private:
    QString text_;
};

QTEST_MAIN(TestAppIcon)
#include "tst_appicon.moc"
