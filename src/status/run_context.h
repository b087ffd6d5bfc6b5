// The single-instance records of one status run (filled in with the driver).
#pragma once
