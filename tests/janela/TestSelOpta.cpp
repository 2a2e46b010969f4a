/*
 * Drives the SelOpta option list through its public calls and checks the combo box it exposes
 * through Combo1(). The list is a text of key:description pairs, each closed by a semicolon.
 * Loading it fills the combo with the descriptions, fills Chaves() with the keys behind a leading
 * empty entry, and selects the first option. DefineChave looks a key up without regard to case and
 * reports the outcome in Found(), while Chave() reads the key under the current combo index. Each
 * test builds its own widget, and SetUp makes sure the Qt application object exists before any
 * widget is made.
 */
#include "AplicacaoTeste.h"

#include "app/janela/SelOpta.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Collects the combo's item texts in display order, so a case can compare what the user sees with
// the expected descriptions.
QStringList Entradas(const SelOpta &s)
{
    QStringList r;
    for (int i = 0; i < s.Combo1()->count(); ++i)
        r << s.Combo1()->itemText(i);
    return r;
}

// One list to load: the descriptions the combo should show, the keys as Chaves() returns them, and
// the key read right after loading, which belongs to the first option.
struct CasoLista {
    const char *lista;
    QStringList entradas;
    QStringList chaves; // index 0 included
    const char *chave;  // read after loading
};

class SelOptaTeste : public ::testing::Test {
protected:
    void SetUp() override { GaranteAplicacao(); }
};

TEST_F(SelOptaTeste, CarregaAsOpcoesDaLista)
{
    const CasoLista casos[] = {
        {"CL:Clientes;FO:Fornecedores;", {"Clientes", "Fornecedores"}, {"", "CL", "FO"}, "CL"},
        // What follows the last semicolon is no option.
        {"0:Não;1:Sim", {"Não"}, {"", "0"}, "0"},
        // The description keeps every colon after the first.
        {"A:x:y;", {"x:y"}, {"", "A"}, "A"},
        {"NA:Não Afecta;E+:E+ Entrada (+);", {"Não Afecta", "E+ Entrada (+)"}, {"", "NA", "E+"}, "NA"},
        // Keys and descriptions are taken as written, blanks included.
        {" K : d ;", {" d "}, {"", " K "}, " K "},
        {";", {""}, {"", ""}, ""},
    };
    // A fresh widget per case, so no earlier list or selection carries over. In every case
    // Chaves() has one element more than NumOpcoes(), its empty first entry;
    // "CL:Clientes;FO:Fornecedores;" gives 3 keys against 2 options.
    for (const CasoLista &c : casos) {
        SelOpta s;
        const QString lista = QString::fromUtf8(c.lista);
        s.DefineLista(lista);
        EXPECT_EQ(s.Lista(), lista);
        EXPECT_EQ(Entradas(s), c.entradas) << c.lista;
        EXPECT_EQ(s.Chaves(), c.chaves) << c.lista;
        EXPECT_EQ(s.NumOpcoes(), c.entradas.size()) << c.lista;
        EXPECT_EQ(s.Combo1()->currentIndex(), 0) << c.lista;
        EXPECT_EQ(s.Chave(), QString::fromUtf8(c.chave)) << c.lista;
    }
}

// A key given to DefineChave, the key Chave() then reads back as the list stores it, whether
// Found() holds, and the combo index expected.
struct CasoChave {
    const char *atribuida;
    const char *lida;
    bool encontrou;
    int entrada;
};

TEST_F(SelOptaTeste, ChaveSeleccionaAOpcaoSemAtenderAMaiusculas)
{
    SelOpta s;
    s.DefineLista(QStringLiteral("CL:Clientes;FO:Fornecedores;fc:F.Clientes;"));
    const CasoChave casos[] = {
        {"fo", "FO", true, 1},
        {"FO", "FO", true, 1},
        {"FC", "fc", true, 2},
        {"XX", "CL", false, 0}, // not found: the first option
        {"", "CL", false, 0},
        {"FO ", "CL", false, 0}, // blanks count
        {"CL", "CL", true, 0},
    };
    // The same widget serves every case, so a miss must move the selection back to index 0 rather
    // than leave the previous match: after "FC" selects index 2, "XX" reads "CL".
    for (const CasoChave &c : casos) {
        s.DefineChave(QString::fromUtf8(c.atribuida));
        EXPECT_EQ(s.Chave(), QString::fromUtf8(c.lida)) << c.atribuida;
        EXPECT_EQ(s.Found(), c.encontrou) << c.atribuida;
        EXPECT_EQ(s.Combo1()->currentIndex(), c.entrada) << c.atribuida;
    }
}

TEST_F(SelOptaTeste, ChaveDuplicadaDaAPrimeiraOpcaoQueCoincide)
{
    SelOpta s;
    s.DefineLista(QStringLiteral("A:um;B:dois;b:tres;"));
    // Both "B" and "b" match "b" when case is ignored; the earlier option, index 1, wins.
    s.DefineChave(QStringLiteral("b"));
    EXPECT_EQ(s.Combo1()->currentText(), QStringLiteral("dois"));
}

TEST_F(SelOptaTeste, ListaVaziaGuardaAsOpcoesEASeleccao)
{
    SelOpta s;
    s.DefineLista(QStringLiteral("CL:Clientes;FO:Fornecedores;"));
    s.DefineChave(QStringLiteral("FO"));
    // An empty list text clears only what Lista() returns: the combo keeps both entries and "FO"
    // stays selected.
    s.DefineLista(QString());
    EXPECT_EQ(s.Lista(), QString());
    EXPECT_EQ(Entradas(s), (QStringList{QStringLiteral("Clientes"), QStringLiteral("Fornecedores")}));
    EXPECT_EQ(s.Chave(), QStringLiteral("FO"));
}

TEST_F(SelOptaTeste, NovaListaVoltaAPrimeiraOpcao)
{
    SelOpta s;
    s.DefineLista(QStringLiteral("CL:Clientes;FO:Fornecedores;"));
    s.DefineChave(QStringLiteral("FO"));
    // A second list replaces the entries and selects its first option, key "0", whatever was
    // chosen before.
    s.DefineLista(QStringLiteral("0:Não;1:Sim;"));
    EXPECT_EQ(s.Chave(), QStringLiteral("0"));
    EXPECT_EQ(Entradas(s), (QStringList{QStringLiteral("Não"), QStringLiteral("Sim")}));
}

TEST_F(SelOptaTeste, SemListaNaoTemChave)
{
    SelOpta s;
    EXPECT_EQ(s.Chave(), QString());
    // With no options loaded the lookup fails and the combo stays empty instead of gaining an
    // entry.
    s.DefineChave(QStringLiteral("CL"));
    EXPECT_FALSE(s.Found());
    EXPECT_EQ(s.Chave(), QString());
    EXPECT_EQ(s.Combo1()->count(), 0);
}

TEST_F(SelOptaTeste, SemOpcaoSeleccionadaAChaveEVazia)
{
    SelOpta s;
    s.DefineLista(QStringLiteral("CL:Clientes;"));
    // No current item, index -1, gives an empty key rather than the first option's.
    s.Combo1()->setCurrentIndex(-1);
    EXPECT_EQ(s.Chave(), QString());
}

TEST_F(SelOptaTeste, UmaOpcaoEscolhidaPeloUtilizadorDaASuaChaveEAvisa)
{
    SelOpta s;
    s.DefineLista(QStringLiteral("NA:Não Afecta;R+:R+ Recebimentos (+);P-:P- Pagamentos (-);"));
    QSignalSpy avisos(&s, &SelOpta::SelClick);
    // Shown and focused so the synthetic key press reaches the combo as a user's would.
    s.show();
    s.Combo1()->setFocus();
    QTest::keyClick(s.Combo1(), Qt::Key_Down); // chosen with the keyboard, as with the mouse
    EXPECT_EQ(s.Chave(), QStringLiteral("R+"));
    // Exactly one SelClick for the one change the user made.
    EXPECT_EQ(avisos.count(), 1);
    // Set from code it raises nothing.
    s.DefineChave(QStringLiteral("P-"));
    EXPECT_EQ(avisos.count(), 1);
}

TEST_F(SelOptaTeste, KeyPressPodeMudarOuAnularATecla)
{
    SelOpta s;
    s.DefineLista(QStringLiteral("A:Alfa;B:Beta;C:Gama;"));
    s.show();
    // Each key searches the list on its own, however fast the keys come.
    auto tecla = [&](Qt::Key k) {
        s.Combo1()->view()->keyboardSearch(QString());
        QTest::keyClick(s.Combo1(), k);
    };
    // The values KeyPress handed to the slot before any replacement: the key's character,
    // lowercase here, not its Qt::Key code.
    QList<qint16> vistas;
    qint16 substituta = -1; // -1 keeps the key
    // The slot gets the key by reference; writing to it changes what the combo receives, and 0
    // drops the key.
    QObject::connect(&s, &SelOpta::KeyPress, [&](qint16 &tecla) {
        vistas << tecla;
        if (substituta >= 0)
            tecla = substituta;
    });
    tecla(Qt::Key_B);
    EXPECT_EQ(s.Combo1()->currentText(), QStringLiteral("Beta"));
    substituta = 0; // dropped: the list does not move
    tecla(Qt::Key_G);
    EXPECT_EQ(s.Combo1()->currentText(), QStringLiteral("Beta"));
    substituta = 'a'; // changed: the list gets "a"
    tecla(Qt::Key_G);
    EXPECT_EQ(s.Combo1()->currentText(), QStringLiteral("Alfa"));
    // All three presses reached the slot, the dropped one included.
    EXPECT_EQ(vistas, (QList<qint16>{'b', 'g', 'g'}));
}

TEST_F(SelOptaTeste, EnabledDesligaAEntrada)
{
    SelOpta s;
    s.DefineLista(QStringLiteral("A:Alfa;B:Beta;"));
    s.show();
    // Disabled, the combo ignores the press of B, so the key stays at the first option "A".
    s.DefineEnabled(false);
    EXPECT_FALSE(s.Enabled());
    QTest::keyClick(s.Combo1(), Qt::Key_B);
    EXPECT_EQ(s.Chave(), QStringLiteral("A"));
    s.DefineEnabled(true);
    EXPECT_TRUE(s.Enabled());
}

TEST_F(SelOptaTeste, PropriedadesGuardadasERestauradas)
{
    SelOpta s;
    QFont fonte(QStringLiteral("DejaVu Sans"));
    fonte.setPointSizeF(8.25);
    // Properties come as a map from name to value under "Lista", "Enabled" and "Fonte"; loading
    // the list also selects its first option.
    s.LePropriedades({{QStringLiteral("Lista"), QStringLiteral("0:Não;1:Sim;")},
                      {QStringLiteral("Enabled"), false},
                      {QStringLiteral("Fonte"), fonte}});
    EXPECT_EQ(s.Chave(), QStringLiteral("0"));
    EXPECT_FALSE(s.Enabled());
    EXPECT_EQ(s.Fonte(), fonte);

    SelOpta copia;
    // What GuardaPropriedades returns, fed back to LePropriedades, rebuilds the same list, state
    // and font on another widget.
    copia.LePropriedades(s.GuardaPropriedades());
    EXPECT_EQ(copia.Lista(), s.Lista());
    EXPECT_FALSE(copia.Enabled());
    EXPECT_EQ(copia.Fonte(), fonte);

    // Without stored values: no list, enabled, the list's own font.
    SelOpta nova;
    const QFont propria = nova.Fonte();
    nova.LePropriedades({});
    EXPECT_EQ(nova.Lista(), QString());
    EXPECT_TRUE(nova.Enabled());
    EXPECT_EQ(nova.Fonte(), propria);
}

TEST_F(SelOptaTeste, TemSempreAAlturaDeUmaLinha)
{
    SelOpta s;
    s.DefineLista(QStringLiteral("A:Alfa;"));
    s.show();
    // Asked for 200 pixels of height, the widget keeps the height of its combo's size hint, while
    // the combo spans the full width of 150 from the top-left corner.
    s.resize(150, 200);
    const int altura = s.Combo1()->sizeHint().height();
    EXPECT_EQ(s.height(), altura);
    EXPECT_EQ(s.Combo1()->geometry(), QRect(0, 0, 150, altura));
}

} // namespace
