// The framed notices of "Passo 5", "Passo 6" and the allocation tabs say
// what the target the connection fields name holds to do again: read when the
// window opens with the fields filled (as after a restart) and whenever the
// fields come to name another target, before any command has run.
#include "AplicacaoTeste.h"

#include "common/Janela.h"
#include "db/Esquema.h"
#include "exactlyonce/TrabalhosForaConversao.h"
#include "support/ServidorTeste.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <map>

namespace {

using S = JanelaConversor::Separador;

class AvisosLidos : public ServidorTeste {
protected:
    void TearDown() override
    {
        j.reset();
        DefineJanela(&janela);
        ServidorTeste::TearDown();
    }

    // What each tab's notice shows now; empty when hidden.
    std::map<S, QString> Avisos() const
    {
        std::map<S, QString> r;
        for (S s : {S::Passo5, S::Passo6, S::AtribuicoesClientes, S::AtribuicoesFornecedores}) {
            const QLabel *aviso = j->lblAvisoSeparador[static_cast<int>(s)];
            r[s] = aviso->isHidden() ? QString() : aviso->text();
        }
        return r;
    }

    // The user types the database's name and leaves the field with Enter.
    void EscreveBase(const QString &nome)
    {
        j->tabPagina->setCurrentIndex(1);
        j->txtDestinoBD->setFocus();
        j->txtDestinoBD->selectAll();
        QTest::keyClicks(j->txtDestinoBD, nome);
        QTest::keyClick(j->txtDestinoBD, Qt::Key_Return);
    }

    JanelaAberta<JanelaTeste> j;
};

TEST_F(AvisosLidos, OsSeparadoresDizemOQueOAlvoDosCamposGuarda)
{
    // Five pieces of outside work a delete undid, kept in the target.
    PreparaTrabalhosForaConversao(destino);
    destino.Executa(QStringLiteral("insert into TrabalhosForaConversao (Trabalho, Estado, Terceiro, PedidaPor) values "
                                   "('CAMPOSVAZIOS', 'R', '', 'MOVCLIENTE'), ('PRECOSCUSTO', 'R', '', 'MOVFORNECE'), "
                                   "('SALDOS_C', 'R', '', 'MOVCLIENTE'), ('ATRIBUICOES_C', 'R', '0000000025', 'MOVCLIENTE'), "
                                   "('ATRIBUICOES_F', 'R', '0000000006', 'MOVFORNECE')"));
    destino.ConfirmaGrupo();
    // Another target, holding nothing to do again.
    {
        Ligacao master;
        master.Abre(Servidor(), QStringLiteral("MASTER"), QStringLiteral("sa"), QString(), 30, 15);
        master.CriaBaseDados(QStringLiteral("Orvan02"));
        Ligacao outra;
        outra.Abre(Servidor(), QStringLiteral("Orvan02"), QStringLiteral("sa"), QString(), 30, 15);
        CriaTabelasEsquema(outra);
        outra.Fecha();
    }

    // Opened with the fields filled: no command has run.
    j = AbreJanela(Servidor(), NomeDestino());
    ASSERT_TRUE(j);
    const QString desfez = QStringLiteral("Uma eliminação de registos convertidos no Passo 3 desfez ");
    const std::map<S, QString> doAlvo = {
        {S::Passo5, desfez + QStringLiteral("o que fizeram; execute de novo, até ao fim: 1ª Execução e 3ª Execução.")},
        {S::Passo6, desfez + QStringLiteral("saldos actualizados aqui; verifique e execute de novo: Clientes, Actualizar "
                                            "Saldo Doc. (Z).")},
        {S::AtribuicoesClientes, desfez + QStringLiteral("atribuições feitas aqui; execute-as de novo para: 0000000025.")},
        {S::AtribuicoesFornecedores, desfez + QStringLiteral("atribuições feitas aqui; execute-as de novo para: 0000000006.")},
    };
    EXPECT_EQ(Avisos(), doAlvo);
    EXPECT_TRUE(j->mensagens.empty());
    j->tabPagina->setCurrentIndex(6);
    GuardaImagem(*j, QStringLiteral("aviso-lido-ao-abrir.png"));

    // Pointed at another target: its notices, none.
    EscreveBase(QStringLiteral("Orvan02"));
    for (const auto &[s, texto] : Avisos())
        EXPECT_TRUE(texto.isEmpty()) << static_cast<int>(s) << ": " << texto.toStdString();
    // At one that does not exist: none either, and no box.
    EscreveBase(QStringLiteral("Orvan03"));
    for (const auto &[s, texto] : Avisos())
        EXPECT_TRUE(texto.isEmpty()) << static_cast<int>(s) << ": " << texto.toStdString();

    // Back at the first, set while another tab is shown: the tab with a
    // notice, when shown, reads it.
    j->txtDestinoBD->setText(NomeDestino());
    j->tabPagina->setCurrentIndex(4);
    EXPECT_EQ(Avisos(), doAlvo);
    EXPECT_TRUE(j->mensagens.empty());
}

} // namespace
