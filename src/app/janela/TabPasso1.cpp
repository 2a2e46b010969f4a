// "Passo 1": the notes for the user and the version.
#include "app/janela/FrmConversor.h"

#include "app/janela/Controlos.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

namespace {

// The same pure red is used for the version label and for the closing warning about decimal
// separators.
const QColor Vermelho(255, 0, 0);

} // namespace

// Builds a page that only displays content. Of its widgets, only the version label is kept in a
// member; the others belong to the page through its layouts.
QWidget *FrmConversor::CriaPasso1()
{
    auto *pagina = new QWidget;
    auto *v = new QVBoxLayout(pagina);
    v->setContentsMargins(10, 6, 10, 8);
    v->setSpacing(4);

    auto *topo = new QHBoxLayout;
    topo->addWidget(Titulo(QStringLiteral("NOTAS IMPORTANTES")), 0, Qt::AlignBottom);
    topo->addStretch(1);
    // The version text is fixed here and is kept in lblVersao, so other code can reach the label.
    lblVersao = Rotulo(QStringLiteral("Ver: 2014.0"));
    lblVersao->setObjectName(QStringLiteral("lblVersao"));
    lblVersao->setFont(FonteDesenho(QStringLiteral("Times New Roman"), 21.75, true));
    lblVersao->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A label draws its text with the WindowText role. Changing that role in a copy of the palette
    // and setting the copy back colours only this label.
    QPalette pv = lblVersao->palette();
    pv.setColor(QPalette::WindowText, Vermelho);
    lblVersao->setPalette(pv);
    topo->addWidget(lblVersao);
    v->addLayout(topo);
    v->addWidget(Linha());

    // Each note becomes its own label, in array order, so the order of the array is the order on
    // screen.
    const QString notas[] = {
        QStringLiteral("Este utilitário irá converter a base de dados DBF em SQL."),
        QStringLiteral("Deve efectuar uma cópia dos ficheiros DBF para uma nova localização temporária, copiando apenas os ficheiros com prefixo ZD*.dbf."),
        QStringLiteral("Crie primeiro a empresa no Tessarim e defina as configurações na opção \"Parâmetros Gerais\". Atenção ao Ano da criação da empresa, pois este deverá ser o ano inicial que irá suportar toda a sua informação que vai ser convertida."),
        QStringLiteral("Durante toda a sua execução, deve sempre efectuar um acompanhamento permanente, porque pode ser necessário responder a algo que este aplicativo necessite."),
        QStringLiteral("A ordem da conversão das tabelas no Passo 3, deve ser exactamente a proposta. Embora, possa converter uma tabela de cada vez."),
        QStringLiteral("Após a cada execução de \"Tabelas a Converter\"  no Passo 3, faça cópias do relatório de inconsistências para ficar em arquivo para posterior análise."),
        QStringLiteral("Vão ser criados Tipos de Movimento de acordo com os respectivos movimentos existentes. Todos os Movimentos têm os prefixos seguintes:"),
        QStringLiteral("Clientes são C??, Fornecedores são F??, Outros Crédores são O??,Produtos são P??, Caixa são X??, Bancos são B?? e nas Obras São SOB e DOB."),
        QStringLiteral("Existe uma particularidade nos movimentos de Facturação, uma vez que existem movimentos na C/C com uma data e no histórico de produtos datas diferentes, este conversor vai criar mais Tipos de Movimento com afectação apenas em stocks para suportar o inventário. Assim, todos os Tipos de Facturação, devem ficar com afectação em Stocks \"Não Afecta\"."),
        QStringLiteral("No Passo 4, são definidas as afectações para cada Tipo de Movimento. Nesta fase, é necessário ser conhecedor dos respectivos movimentos e suas afectações."),
        QStringLiteral("Finalmento no Passo 5, deverá executar cada uma das tarefas apresentadas."),
    };
    for (const QString &n : notas)
        v->addWidget(Rotulo(n, true));
    // The stretch takes up the free height, so the warning below always sits at the bottom of the
    // page.
    v->addStretch(1);

    QLabel *aviso = Rotulo(QStringLiteral("Nas definições Regionais do Windows, deve estar definido o ponto (.) como separador das decimais e a virgula (,) nos agrupamentos."), true);
    aviso->setFont(FonteDesenho(QStringLiteral("MS Sans Serif"), 9.75, true));
    QPalette pa = aviso->palette();
    pa.setColor(QPalette::WindowText, Vermelho);
    aviso->setPalette(pa);
    v->addWidget(aviso);
    return pagina;
}
