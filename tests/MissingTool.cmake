# Stands in for a test whose tool was missing when the build was configured, so it fails loudly.
message(FATAL_ERROR "${TOOL} was not found when the build was configured; "
                    "install ${PACKAGE} and configure again")
