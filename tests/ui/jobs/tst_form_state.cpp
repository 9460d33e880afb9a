// SPDX-License-Identifier: MIT
#include "ui/form/form_state.h"

#include <QSignalSpy>
#include <QTest>

// The form helper on its own: fields, validation order, focus, values by name.
class TestFormState : public QObject {
    Q_OBJECT

private:
    // Gives a validator that answers with the message for a value whose text form is empty, and
    // with nullopt, meaning valid, for the rest. The message is captured by copy, because the
    // lambda outlives this call.
    static FormField::Validator notEmpty(const QString &message)
    {
        return [message](const QVariant &value) -> std::optional<QString> {
            if (value.toString().isEmpty())
                return message;
            return std::nullopt;
        };
    }

private slots:
    void validateShowsEveryMessageAndFocusesTheFirstFailingField()
    {
        FormState form;
        FormField *first = form.addField(QStringLiteral("text"), QString(), notEmpty(QStringLiteral("need text")));
        FormField *second = form.addField(QStringLiteral("color"), QString(), notEmpty(QStringLiteral("need colour")));
        // This field has no validator, so it cannot fail and must not draw the focus away from the
        // two that do.
        form.addField(QStringLiteral("opacity"), 1.0);
        QSignalSpy focus(&form, &FormState::focusRequested);

        QVERIFY(first->errorText().isEmpty()); // nothing is shown before a validation
        QVERIFY(!form.validate());
        QCOMPARE(first->errorText(), QStringLiteral("need text"));
        QCOMPARE(second->errorText(), QStringLiteral("need colour"));
        QCOMPARE(focus.count(), 1);
        QCOMPARE(focus.at(0).at(0).toString(), QStringLiteral("text"));

        first->didChange(QStringLiteral("x"));
        QVERIFY(!first->hasError());
        // "text" now holds "x" and passes, so the second run asks for focus on "color". That
        // request is entry 1 of the spy; entry 0 is still the one for "text".
        QVERIFY(!form.validate());
        QCOMPARE(focus.at(1).at(0).toString(), QStringLiteral("color"));
    }

    void eachChangeValidatesTheFieldAtOnce()
    {
        FormState form;
        FormField *text = form.addField(QStringLiteral("text"), QString(), notEmpty(QStringLiteral("need text")));
        text->didChange(QStringLiteral("a"));
        QVERIFY(!text->hasError());
        // Back to empty: the error has to return with no call to validate().
        text->didChange(QString());
        QCOMPARE(text->errorText(), QStringLiteral("need text"));
        text->didChange(QStringLiteral("b"));
        QVERIFY(!text->hasError());
    }

    void valuesByNameAndAbsentNames()
    {
        FormState form;
        form.addField(QStringLiteral("text"), QStringLiteral(" a "));
        form.addField(QStringLiteral("opacity"), 0.5);
        QCOMPARE(form.value(QStringLiteral("text"))->toString(), QStringLiteral(" a "));
        // An unknown name gives an empty optional, so it can be told apart from a field that holds
        // an empty value.
        QVERIFY(!form.value(QStringLiteral("fontSize")).has_value());
        const QVariantMap values = form.values();
        QCOMPARE(values.size(), 2);
        QCOMPARE(values.value(QStringLiteral("opacity")).toDouble(), 0.5);
        QVERIFY(form.validate()); // fields without validators are always valid
    }
};

QTEST_GUILESS_MAIN(TestFormState)
#include "tst_form_state.moc"
