// A document of many product lines posted through the real window: the
// status label moves while the document converts.

#include "AplicacaoTeste.h"

#include "common/Janela.h"
#include "common/Relatorio.h"
#include "posting/FixtureLancaMovProduto.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>

namespace {

class DocumentoGrande : public LancaMovProdutoTeste {
protected:
    void SetUp() override
    {
        LancaMovProdutoTeste::SetUp();
        j = AbreJanela(Servidor(), NomeDestino());
        ASSERT_TRUE(j);
        j->tabPagina->setCurrentIndex(2);
    }
    void TearDown() override
    {
        j.reset();
        DefineJanela(&janela);
        LancaMovProdutoTeste::TearDown();
    }
    JanelaAberta<JanelaTeste> j;
};

// The label at the loop's passes names lines further and further into the
// document, and at the end the last line posted.
TEST_F(DocumentoGrande, LegendaContaAsLinhasDoDocumento)
{
    const int linhas = 4000;
    for (int i = 0; i < linhas; ++i)
        InsereLinhaZdPr03(staging, Linha());
    staging.ConfirmaGrupo();
    std::vector<int> vistas; // the line the label names, at each pass of the loop
    QTimer amostra;
    amostra.setInterval(0);
    const QRegularExpression linha(QStringLiteral("P1 - Linha (\\d+) de %1$").arg(linhas));
    QObject::connect(&amostra, &QTimer::timeout, [&] {
        const QString texto = j->lblStatus->text();
        const QRegularExpressionMatch m = linha.match(texto.section(QLatin1Char('\n'), -1));
        if (m.hasMatch() && (vistas.empty() || vistas.back() != m.captured(1).toInt()))
            vistas.push_back(m.captured(1).toInt());
    });
    EXPECT_TRUE(j->ExecutaComandoJanela([&] {
        amostra.start();
        MostraEstado(QStringLiteral("Movimentos de Clientes -> C05 // 00000123 // 2014-03-20"));
        ArgumentosMovProduto a;
        Lanca(a);
        amostra.stop();
    }));
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto")), linhas);
    ASSERT_GE(vistas.size(), 2u);
    EXPECT_TRUE(std::is_sorted(vistas.begin(), vistas.end()));
    EXPECT_LT(vistas.front(), linhas);
    EXPECT_TRUE(j->lblStatus->text().startsWith(QStringLiteral("\nMovimentos de Clientes -> C05 // 00000123 // 2014-03-20\nP1 - Linha ")));
    EXPECT_TRUE(j->Estado().endsWith(QStringLiteral("\r\nP1 - Linha %1 de %1").arg(linhas)));
}

// Under a caption of three lines, as the client documents write theirs, a
// document's lines posted: at every pass of the loop the label holds what it
// shows whole, and its last line is the line posted last.
TEST_F(DocumentoGrande, LegendaMostraInteiraALinhaMaisRecente)
{
    const int linhas = 3000;
    for (int i = 0; i < linhas; ++i)
        InsereLinhaZdPr03(staging, Linha());
    staging.ConfirmaGrupo();
    int passagens = 0;
    QStringList erradas;
    QTimer amostra;
    amostra.setInterval(0);
    QObject::connect(&amostra, &QTimer::timeout, [&] {
        const QString texto = j->lblStatus->text();
        if (!texto.startsWith(QStringLiteral("\nMovimentos de Clientes")) || !texto.contains(QStringLiteral(" - Linha ")))
            return;
        ++passagens;
        const QRect caixa = j->lblStatus->contentsRect();
        const int altura =
            j->lblStatus->fontMetrics().boundingRect(caixa, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, texto).height();
        if (texto.section(QLatin1Char('\n'), -1) != j->Estado().section(QStringLiteral("\r\n"), -1) || altura > caixa.height())
            erradas << texto;
    });
    EXPECT_TRUE(j->ExecutaComandoJanela([&] {
        amostra.start();
        MostraEstado(QStringLiteral("Movimentos de Clientes -> C05 // 2014-03-20 // 00000123\r\nFactura de Cliente C1"));
        ArgumentosMovProduto a;
        Lanca(a);
        amostra.stop();
    }));
    EXPECT_GT(passagens, 0);
    EXPECT_TRUE(erradas.isEmpty()) << erradas.size() << " | " << erradas.value(0).toStdString();
    EXPECT_TRUE(j->lblStatus->text().endsWith(QStringLiteral("P1 - Linha %1 de %1").arg(linhas))) << j->lblStatus->text().toStdString();
}

} // namespace
