#include "support/LeituraDbf.h"

#include "db/ErroBD.h"
#include "dbase/FicheiroDbf.h"

std::vector<QStringList> LeTudoDbf(FicheiroDbf &ficheiro)
{
    std::vector<QStringList> linhas;
    const int campos = static_cast<int>(ficheiro.Campos().size());
    while (ficheiro.LeSeguinte()) {
        QStringList linha;
        for (int i = 0; i < campos; ++i) {
            QString texto;
            try {
                ficheiro.EhNulo(i);
                ficheiro.Data(i);
                ficheiro.Logico(i);
                const auto numero = ficheiro.Numero(i);
                const QVariant valor = ficheiro.Valor(i);
                const char tipo = ficheiro.Campos()[static_cast<std::size_t>(i)].tipo;
                texto = (tipo == 'N' || tipo == 'F') && numero ? numero->ParaTexto() : valor.toString();
            } catch (const ErroBD &e) {
                if (e.Numero() != 8115)
                    throw;
                texto = QStringLiteral("excesso");
            }
            ficheiro.Texto(i);
            linha << texto;
        }
        linhas.push_back(linha);
    }
    return linhas;
}
