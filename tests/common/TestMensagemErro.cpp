// The box of an error that ends a command before its first row: the rows it
// leaves unconverted said in the user's words, before the technician's part.
#include "common/MensagemErro.h"
#include "db/ErroBD.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// Runs three kinds of thrown error through TextoErroFinal with the same phrase naming the rows
// left unconverted, and compares the whole resulting text.
TEST(MensagemErro, LinhasNaoConvertidasAntesDaParteDoTecnico)
{
    // The phrase starts in lower case and has no final period; every expected text shows it
    // capitalised and ending with ".", so TextoErroFinal is expected to adjust it.
    const QString duas = QStringLiteral("as linhas \"Tabela de Caixa\" e \"Fichas de Clientes\" não foram convertidas");
    struct Caso {
        const char *nome;
        std::function<void()> lanca;
        QString texto;
    };
    // A database error gives its number, a newline, its description, then the rows sentence. A
    // std::exception outside the database takes ErrosBD::Generico as its number. A Bloqueio error
    // instead opens with the user-worded explanation naming the database, then the rows sentence,
    // and only after a blank line "Erro 5: ..." for the technician.
    const Caso casos[] = {
        {"a data error", [] { throw ErroBD(13, QStringLiteral("Tipos incompatíveis")); },
         QStringLiteral("13\nTipos incompatíveis\nAs linhas \"Tabela de Caixa\" e \"Fichas de Clientes\" não foram convertidas.")},
        {"an error not of the database", [] { throw std::runtime_error("sem memória"); },
         QString::number(ErrosBD::Generico)
             + QStringLiteral("\nsem memória\nAs linhas \"Tabela de Caixa\" e \"Fichas de Clientes\" não foram convertidas.")},
        {"a locked database", [] { throw ErroBD(5, QStringLiteral("database is locked"), ErroBD::Tipo::Bloqueio, QStringLiteral("Orvan01")); },
         QStringLiteral("A base de dados \"Orvan01\" está bloqueada por outro programa ou outra ligação: o comando não foi "
                        "concluído; execute-o de novo quando a base de dados ficar livre. As linhas \"Tabela de Caixa\" e "
                        "\"Fichas de Clientes\" não foram convertidas.\n\nErro 5: database is locked")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        try {
            c.lanca();
            // FAIL() returns from the test body, so a case that throws nothing also skips the
            // cases after it.
            FAIL() << "nothing thrown";
        } catch (const std::exception &e) {
            EXPECT_EQ(TextoErroFinal(e, duas).toStdString(), c.texto.toStdString());
        }
    }
}

} // namespace
